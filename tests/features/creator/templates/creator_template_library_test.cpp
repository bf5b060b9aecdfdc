/*
 * Tests the template library from its widgets down to the stored documents, finding the widgets by
 * object name in a window over a test database. TemplatesHarness ties the database, the provider
 * container, the page stack and the window together, and queues the editor's autosaves so that a
 * test decides when the wait has run out. A typical test clicks or types, runs the queue, and then
 * compares the status label with what the store decodes. One test gives the editor page a save
 * callback of its own to make saves fail, and the last one uses the harness of the whole content
 * creation page.
 */
#include "features/creator/creation/content_creation_page_fixture.h"

#include "domain/models/creator/templates/creator_template_codec.h"
#include "domain/repositories/creator_repository.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/view/creator_editor_viewport.h"
#include "features/creator/templates/creator_template_application.h"
#include "features/creator/templates/creator_template_editor_page.h"
#include "features/creator/templates/creator_template_library.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/store_providers.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// The template section as the root page of a page stack over a fresh schema-91 file; the
// editor's autosave waits in `autosaves` until a test runs it.
struct TemplatesHarness {
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    testing::PlannerTestDatabase files;
    // Binds the database of files, so it has to be declared after files; members are destroyed in
    // reverse order, which also ends the container before the database it uses.
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    // Holds one entry for each wait the editor asked for, oldest first. A new wait does not remove
    // an earlier one, so the size counts how often the editor scheduled a save.
    std::vector<std::function<void()>> autosaves;
    QStringList messages;
    std::unique_ptr<QWidget> window;
    WorkspacePageStack *stack = nullptr;
    // A QPointer turns null by itself when the section is deleted, which one test does while the
    // editor is still open.
    QPointer<CreatorTemplatesSection> section;

    TemplatesHarness()
    {
        // The listener does nothing; the subscription is named so that it stays alive while the
        // loop turns and the provider becomes true, and it ends with the constructor.
        const ProviderSubscription watching = container.listen(creatorFeatureProvider, [](const bool &) {});
        EXPECT_TRUE(testing::waitUntil([&] { return container.read(creatorFeatureProvider); }));
    }
    ~TemplatesHarness()
    {
        // The window goes first, while the container and the database still exist, because an
        // editor page destroyed with unsaved edits stores them on its way out.
        window.reset();
        testing::settle();
    }
    CreatorTemplateLibraryOptions options()
    {
        // The options point to the harness's container and capture the harness itself, so pages
        // built from them must not outlive it.
        return {.container = &container,
                .editor = {.autosaveDelay = [this](std::chrono::milliseconds wait, std::function<void()> run) {
                    // Stands in for a timer: it checks the requested wait and keeps the callback
                    // instead of starting a clock.
                    EXPECT_EQ(wait, std::chrono::milliseconds(400));
                    autosaves.push_back(std::move(run));
                }}};
    }
    std::shared_ptr<CreatorWorkspaceStore> store() const { return container.read(creatorWorkspaceStoreProvider); }

    void startSection()
    {
        auto *root = new QWidget;
        auto *column = new QVBoxLayout(root);
        section = new CreatorTemplatesSection(store(), options());
        column->addWidget(section);
        column->addStretch(1);
        show(root);
    }
    void show(QWidget *root)
    {
        // This is a plain pointer to a widget that goes with the window. Resetting the window does
        // not clear it, so editor() must not be called afterwards.
        stack = new WorkspacePageStack(root);
        window = testing::showInWindow(stack, QSize(1000, 720));
        QWidget *shown = window.get();
        // Notes the text of each snack bar and expires it at once, so no test has to wait for a
        // message to time out. The text is read before the bar is told to expire.
        SnackBarOverlay::install(shown, [this, shown](std::chrono::milliseconds, std::function<void()> expire) {
            messages << SnackBarOverlay::of(shown).currentMessage();
            expire();
        });
        testing::settle();
    }
    void runAutosaves()
    {
        // The queue is emptied before its callbacks run. One that schedules another save would
        // otherwise grow the vector during the loop and invalidate its iterators; such a save now
        // waits for the next call.
        auto due = std::exchange(autosaves, {});
        for (auto &run : due)
            run();
        testing::settle();
    }

    // The one on screen: a rebuilt list lets its old widgets go only after the event.
    template <class W = QWidget>
    W *find(const QString &key) const
    {
        const QList<W *> found = window->findChildren<W *>(key);
        for (W *widget : found)
            if (widget->isVisible())
                return widget;
        // With no visible match a hidden one is returned, so a result that is not null does not
        // prove that the widget is shown. Tests that depend on this call isVisible() themselves.
        return found.isEmpty() ? nullptr : found.front();
    }
    // A failed ASSERT leaves only this helper and the calling test goes on, so tests check the
    // outcome of a click themselves.
    void click(const QString &key) const
    {
        testing::settle();
        auto *button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        ASSERT_TRUE(button->isEnabled()) << key.toStdString();
        button->click();
        testing::settle();
    }
    // The delete question, over the window or as a window of its own.
    QDialog *confirmation() const
    {
        if (auto *dialog = find<QDialog>(u"creator-template-delete-dialog"_s))
            return dialog;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == u"creator-template-delete-dialog"_s && top->isVisible())
                return qobject_cast<QDialog *>(top);
        return nullptr;
    }
    // The cast gives null when another page is on top, which is how the tests tell that the editor
    // has opened or closed.
    CreatorTemplateEditorPage *editor() const { return dynamic_cast<CreatorTemplateEditorPage *>(stack->currentWidget()); }
    QString status() const { return find<QLabel>(u"creator-template-status"_s)->text(); }
    QList<CreatorTemplate> stored() const
    {
        // Reads the store anew on each call, so it shows what was saved and not what the widgets
        // hold. If there is no document, an empty Json is decoded.
        return CreatorTemplateCodec::decode(store()->read(u"templates"_s).value_or(Json()));
    }
    QStringList storedNames() const
    {
        QStringList names;
        for (const CreatorTemplate &entry : stored())
            names << entry.name();
        return names;
    }
    void typeName(const QString &text) const
    {
        // The text goes in at the cursor, so it adds to what the field already holds.
        auto *name = find<QLineEdit>(u"creator-template-name"_s);
        name->setFocus();
        // One change per character, as typing makes (keyClicks knows no Turkish letters).
        for (const QChar character : text)
            name->insert(QString(character));
        testing::settle();
    }
    // Columns count from 0, so column(1) is the second one. The reference is good only while that
    // column's pane exists.
    EditorDocumentController &column(int index) const
    {
        auto *pane = find<QWidget>(u"creator-template-column-"_s + QString::number(index));
        EXPECT_NE(pane, nullptr);
        return *pane->findChild<CreatorEditorViewport *>()->configuration().controller;
    }
};

// Both times are the same fixed instant, so a comparison with a stored copy does not depend on the
// clock.
CreatorTemplate storedTemplate(const QString &id, const QString &name, const QList<CreatorIdeaDocumentBlock> &blocks,
                               CreatorTemplateLayout layout)
{
    const Instant created = Instant::parse(u"2026-03-01T09:00:00.000Z"_s);
    return CreatorTemplate({.id = id, .name = name, .blocks = blocks, .layout = layout, .createdAt = created, .updatedAt = created});
}

// A stored one-column template of one block.
CreatorTemplate vlogTemplate()
{
    return storedTemplate(u"5d0f3c1e-2b7a-4c3d-8e9f-0a1b2c3d4e5f"_s, u"Vlog"_s,
                          {{.title = u"Açılış"_s, .createdAt = Instant::parse(u"2026-03-01T09:00:00.000Z"_s)}},
                          CreatorTemplateLayout::single(1));
}

// Takes one template through its whole life in the section, checking the stored rows as well as
// the screen.
TEST(CreatorTemplateLibrary, SectionCreatesSavesRenamesAndDeletesThroughTheEditor)
{
    TemplatesHarness h;
    h.startSection();
    ASSERT_NE(h.find(u"creator-templates-empty"_s), nullptr);
    EXPECT_NE(h.find<QLabel>(u"creator-templates-heading"_s), nullptr);

    h.click(u"creator-template-create"_s);
    ASSERT_NE(h.editor(), nullptr);
    // A new template is a draft until it is first changed; merely opening the editor stores
    // nothing.
    EXPECT_EQ(h.status(), u"Taslak"_s);
    EXPECT_TRUE(h.find<QLineEdit>(u"creator-template-name"_s)->hasFocus());
    h.typeName(u"Haftalık video"_s);
    EXPECT_EQ(h.status(), u"Kaydedilmedi"_s);
    EXPECT_TRUE(h.stored().isEmpty()) << "nothing is written before the autosave";
    // Every keystroke restarts the wait, but the space changes nothing of the trimmed name.
    ASSERT_EQ(h.autosaves.size(), 13u);
    h.runAutosaves();
    EXPECT_EQ(h.status(), u"Kaydedildi"_s);
    EXPECT_EQ(h.storedNames(), QStringList{u"Haftalık video"_s});
    // All 13 callbacks have run, yet they leave a single row. The pattern matches compact JSON
    // text, with no space after the colon.
    EXPECT_EQ(h.files.count(u"SELECT COUNT(*) FROM creator_workspace_documents WHERE document_json LIKE '%\"kind\":\"template\"%'"_s), 1);
    testing::saveScreenshot(*h.window, u"creator_template_editor"_s);

    h.find<QLineEdit>(u"creator-template-name"_s)->clear();
    h.runAutosaves();
    EXPECT_EQ(h.storedNames(), QStringList{u"Adsız şablon"_s}) << "an emptied name is stored under a placeholder";

    h.click(u"creator-template-back"_s);
    ASSERT_EQ(h.editor(), nullptr);
    // The test did not choose the id, so it is read back from the store to build the object names
    // of the row's buttons.
    const QString id = h.stored().front().id();
    EXPECT_TRUE(testing::waitUntil([&] { return h.find(u"creator-template-"_s + id) != nullptr; }));
    // Nothing was typed into the document, but the starting row of its one column counts as an
    // item.
    EXPECT_EQ(h.find<QLabel>(u"creator-template-summary"_s)->text(), u"1 madde · 1 sütun"_s);
    EXPECT_EQ(h.find(u"creator-template-pick-"_s + id), nullptr) << "the section manages; it does not pick";
    testing::saveScreenshot(*h.window, u"creator_templates_section"_s);

    h.click(u"creator-template-delete-"_s + id);
    auto *dialog = h.confirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"creator-template-delete-text"_s)->text(),
              u"“Adsız şablon” kalıcı olarak silinecek."_s);
    // The button is looked up from the dialog because find() searches only below the harness
    // window, and the dialog may be a window of its own.
    dialog->findChild<QAbstractButton *>(u"creator-template-delete-confirm"_s)->click();
    testing::settle();
    EXPECT_TRUE(h.stored().isEmpty());
    EXPECT_TRUE(testing::waitUntil([&] { return h.find(u"creator-templates-empty"_s) != nullptr; }));
}

// Lowering the column count may drop only columns without content. Otherwise the count stays as it
// was and a message says why, so no text is lost.
TEST(CreatorTemplateLibrary, EditorRefusesToRemoveColumnsThatHoldContent)
{
    TemplatesHarness h;
    h.startSection();
    h.click(u"creator-template-create"_s);
    CreatorTemplateEditorPage *editor = h.editor();
    ASSERT_NE(editor, nullptr);
    editor->setColumnCount(3);
    testing::settle();
    ASSERT_EQ(editor->columnCount(), 3);
    // Each of the three columns has one placeholder row, and the count includes them: 3 × 1 = 3.
    EXPECT_EQ(h.find<QLabel>(u"creator-template-content-count"_s)->text(), u"3 madde"_s);

    // The third column's untouched placeholder row holds nothing: it may go.
    editor->setColumnCount(2);
    testing::settle();
    EXPECT_EQ(editor->columnCount(), 2);
    EXPECT_TRUE(h.messages.isEmpty());

    EditorDocumentController &second = h.column(1);
    second.replaceSelection(u"Kurgu"_s);
    second.convertToTodo(0);
    testing::settle();
    // Going from 2 columns to 1 would drop the one that now holds Kurgu, so the request has to
    // leave the count at 2.
    editor->setColumnCount(1);
    testing::settle();
    EXPECT_EQ(editor->columnCount(), 2);
    testing::saveScreenshot(*h.window, u"creator_template_editor_columns"_s);
    EXPECT_EQ(h.messages,
              QStringList{u"Kaldırılacak sütunlarda içerik var. Önce içeriği taşıyın veya sütunları boşaltın."_s});

    h.runAutosaves();
    ASSERT_EQ(h.stored().size(), 1);
    const CreatorTemplate saved = h.stored().front();
    EXPECT_EQ(saved.layout().count(), 2);
    EXPECT_EQ(saved.layout().blockCounts(), (QList<qint64>{1, 1}));
    EXPECT_EQ(saved.blocks().at(1).title, u"Kurgu"_s);
    EXPECT_EQ(saved.blocks().at(1).blockType, CreatorIdeaBlockType::todo);
}

TEST(CreatorTemplateLibrary, GrownColumnCountIsAutosavedAndReadBack)
{
    TemplatesHarness h;
    const CreatorTemplate existing = vlogTemplate();
    // Written before the section is built, so the template is already there when the section first
    // loads.
    h.store()->write(u"templates"_s, CreatorTemplateCodec::encode({existing}), std::nullopt);
    h.startSection();
    ASSERT_TRUE(testing::waitUntil([&] { return h.find(u"creator-template-edit-"_s + existing.id()) != nullptr; }));
    h.click(u"creator-template-edit-"_s + existing.id());
    ASSERT_NE(h.editor(), nullptr);
    // A template opened from the store starts as saved, unlike a new one, which starts as a draft.
    EXPECT_EQ(h.status(), u"Kaydedildi"_s);

    // Opening the new columns' editors must not hide the count change itself.
    h.editor()->setColumnCount(3);
    testing::settle();
    EXPECT_EQ(h.status(), u"Kaydedilmedi"_s);
    ASSERT_FALSE(h.autosaves.empty());
    h.runAutosaves();
    EXPECT_EQ(h.status(), u"Kaydedildi"_s);
    ASSERT_EQ(h.stored().size(), 1);
    EXPECT_EQ(h.stored().front().layout().count(), 3);
    // The two added columns hold no text and store no block, so the template's one block gives the
    // counts {1, 0, 0}.
    EXPECT_EQ(h.stored().front().layout().blockCounts(), (QList<qint64>{1, 0, 0}));

    h.click(u"creator-template-back"_s);
    ASSERT_EQ(h.editor(), nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return h.find(u"creator-template-edit-"_s + existing.id()) != nullptr; }));
    // The second visit builds a new editor from the store, so a count of 3 shows that the layout
    // was read back. The status shows that opening empty columns does not count as an edit.
    h.click(u"creator-template-edit-"_s + existing.id());
    ASSERT_NE(h.editor(), nullptr);
    EXPECT_EQ(h.editor()->columnCount(), 3);
    EXPECT_EQ(h.status(), u"Kaydedildi"_s);
}

// The mends for edits not yet saved: the save reached the database is answered as
// saved although the view that opened the editor has gone, and whatever was typed in the last
// 400 ms is stored however the editor goes.
TEST(CreatorTemplateLibrary, ASaveAfterTheLibraryViewWentIsReportedAsSavedAndHoldsNoClose)
{
    TemplatesHarness h;
    h.startSection();
    h.click(u"creator-template-create"_s);
    ASSERT_NE(h.editor(), nullptr);
    // The editor page sits on the stack and outlives the section that opened it, so its save must
    // work without the section.
    delete h.section.data();
    testing::settle();
    h.typeName(u"Röportaj"_s);
    h.runAutosaves();
    EXPECT_EQ(h.status(), u"Kaydedildi"_s);
    EXPECT_FALSE(h.find<QLabel>(u"creator-template-error"_s)->isVisible());
    EXPECT_EQ(h.storedNames(), QStringList{u"Röportaj"_s});
    // Stays empty until the callback runs, which tells a flush that never answered from one that
    // answered false.
    std::optional<bool> flushed;
    PendingEditorSaves::instance().flushAll([&](bool done) { flushed = done; });
    testing::settle();
    EXPECT_EQ(flushed, true) << "saved data does not hold a tab or window close";
}

enum class CloseWay { backButton, pendingSaves, stackDestroyed };
// The name goes into SCOPED_TRACE, so a failure in the shared loop says which way out it came
// from.
struct CloseCase {
    const char *name;
    CloseWay way;
};
const CloseCase kCloseCases[] = {
    {"back button", CloseWay::backButton},
    {"tab or window close", CloseWay::pendingSaves},
    {"page destroyed with its stack", CloseWay::stackDestroyed},
};

TEST(CreatorTemplateLibrary, EditsYoungerThanTheAutosaveAreSavedByEveryWayOut)
{
    for (const CloseCase &c : kCloseCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database, so a name stored by the case before cannot satisfy the
        // check.
        TemplatesHarness h;
        h.startSection();
        h.click(u"creator-template-create"_s);
        ASSERT_NE(h.editor(), nullptr);
        h.typeName(u"Kısa"_s);
        // A wait is pending and is never run here, so the name found in the store can only have
        // been saved by the way out itself.
        ASSERT_FALSE(h.autosaves.empty());
        switch (c.way) {
        case CloseWay::backButton:
            h.click(u"creator-template-back"_s);
            EXPECT_EQ(h.editor(), nullptr);
            break;
        // Flushing saves the text but closes no page; the editor is still open when the store is
        // checked.
        case CloseWay::pendingSaves: {
            std::optional<bool> flushed;
            PendingEditorSaves::instance().flushAll([&](bool done) { flushed = done; });
            testing::settle();
            EXPECT_EQ(flushed, true);
            break;
        }
        case CloseWay::stackDestroyed:
            // Destroying the window takes the page with it, so the save has to happen during
            // destruction. The harness's destructor then resets a window that is already empty,
            // which does nothing.
            h.window.reset();
            testing::settle();
            break;
        }
        EXPECT_EQ(h.storedNames(), QStringList{u"Kısa"_s});
        h.autosaves.clear(); // the page may be gone: its waits must not run
    }
}

TEST(CreatorTemplateLibrary, AMergeAfterAFailedDecodeKeepsTemplatesThisDeviceCannotRead)
{
    TemplatesHarness h;
    // Another device's template in a form this version cannot read, as a sync would store it.
    const Json unreadable{{"kind", "template"},
                          {"template",
                           {{"id", "0b5c7a54-7d1f-4a43-9f59-2f1a7d3c9e11"},
                            {"name", "Yeni sürüm"},
                            {"created_at", "2026-03-01T09:00:00.000Z"},
                            {"updated_at", "2026-03-01T09:00:00.000Z"},
                            {"blocks",
                             {{{"depth", 0}, {"title", "Başlık"}, {"is_completed", false},
                               {"created_at", "2026-03-01T09:00:00.000Z"}, {"block_type", "heading"},
                               {"priority", 3}, {"planned_date", nullptr}}}}}}};
    // Inserted straight into the table, past the codec, and before the section is built, so that
    // the section's first load meets it.
    h.files.execute(u"INSERT INTO creator_workspace_documents (sync_id, document_json, created_at) VALUES (?, ?, ?)"_s,
                    {u"creator-template:0b5c7a54-7d1f-4a43-9f59-2f1a7d3c9e11"_s, writeJson(unreadable),
                     u"2026-03-01T09:00:00.000Z"_s});
    h.startSection();
    auto *banner = h.find<QLabel>(u"creator-templates-error-text"_s);
    ASSERT_NE(banner, nullptr);
    // Only the fixed beginning is compared; the reason after it may vary.
    EXPECT_TRUE(banner->text().startsWith(u"Şablonlar okunamadı: "_s)) << banner->text().toStdString();

    h.click(u"creator-template-create"_s);
    h.typeName(u"Bu cihazdan"_s);
    // Going back saves the name without the autosave having run. Two rows afterwards mean that the
    // save added its template and did not replace the whole set with the ones it could read.
    h.click(u"creator-template-back"_s);
    ASSERT_EQ(h.files.count(u"SELECT COUNT(*) FROM creator_workspace_documents"_s), 2);
    // With two rows the condition leaves exactly one, and its id is the part of sync_id after the
    // prefix.
    const QString ours = h.files.value(u"SELECT sync_id FROM creator_workspace_documents WHERE sync_id <> ?"_s,
                                       {u"creator-template:0b5c7a54-7d1f-4a43-9f59-2f1a7d3c9e11"_s})
                             .toText()
                             .mid(QStringLiteral("creator-template:").size());
    EXPECT_TRUE(testing::waitUntil([&] { return h.find(u"creator-template-delete-"_s + ours) != nullptr; }));
    h.click(u"creator-template-delete-"_s + ours);
    QDialog *dialog = h.confirmation();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QAbstractButton *>(u"creator-template-delete-confirm"_s)->click();
    testing::settle();
    // The delete has to remove the row made here and leave the unreadable one, so both the row
    // itself and the total are counted.
    EXPECT_EQ(h.files.count(u"SELECT COUNT(*) FROM creator_workspace_documents WHERE sync_id = ?"_s,
                            {u"creator-template:0b5c7a54-7d1f-4a43-9f59-2f1a7d3c9e11"_s}),
              1);
    EXPECT_EQ(h.files.count(u"SELECT COUNT(*) FROM creator_workspace_documents"_s), 1);
}

TEST(CreatorTemplateLibrary, PickedTemplateIsAFreshCopyAppliedToANewIdeaDocument)
{
    TemplatesHarness h;
    const Instant planned = Instant::parse(u"2026-04-02T00:00:00.000Z"_s);
    const Instant created = Instant::parse(u"2026-03-01T09:00:00.000Z"_s);
    // The second block is completed and planned so that picking has something to strip. The counts
    // {2, 1} put the first two blocks in column 0 and the third in column 1.
    const CreatorTemplate source = storedTemplate(
        u"5d0f3c1e-2b7a-4c3d-8e9f-0a1b2c3d4e5f"_s, u"Ürün incelemesi"_s,
        {{.title = u"Giriş"_s, .createdAt = created},
         {.title = u"Kutu açılışı"_s, .isCompleted = true, .createdAt = created, .blockType = CreatorIdeaBlockType::todo,
          .priority = 1, .plannedDate = planned},
         {.title = u"Sonuç"_s, .createdAt = created, .blockType = CreatorIdeaBlockType::todo}},
        CreatorTemplateLayout(2, {2.0, 3.0}, {2, 1}));
    h.store()->write(u"templates"_s, CreatorTemplateCodec::encode({source}), std::nullopt);

    auto *root = new QWidget;
    h.show(root);
    // The outer optional tells whether the library answered at all, the inner one whether it
    // answered with a template.
    std::optional<std::optional<CreatorTemplate>> answer;
    showCreatorTemplateLibrary(root, h.store(), [&](std::optional<CreatorTemplate> picked) { answer = std::move(picked); },
                               h.options());
    testing::settle();
    ASSERT_NE(h.find(u"creator-template-library"_s), nullptr);
    EXPECT_EQ(h.find<QLabel>(u"creator-template-library-title"_s)->text(), u"Şablonlar"_s);
    EXPECT_EQ(h.find<QLabel>(u"creator-template-summary"_s)->text(), u"3 madde · 2 sütun"_s);
    testing::saveScreenshot(*h.window, u"creator_template_library_page"_s);
    h.click(u"creator-template-pick-"_s + source.id());
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value()) << "picking closes the page with the template";
    // Refers into answer, so answer must not be assigned again while picked is in use.
    const CreatorTemplate &picked = **answer;
    EXPECT_EQ(h.stack->currentWidget(), root);
    ASSERT_EQ(picked.blocks().size(), 3);
    for (qsizetype i = 0; i < picked.blocks().size(); ++i) {
        const CreatorIdeaDocumentBlock &block = picked.blocks().at(i);
        SCOPED_TRACE(block.title.toStdString());
        // The fresh copy drops progress and dates but keeps title, type and priority, which
        // describe the template itself.
        EXPECT_FALSE(block.isCompleted);
        EXPECT_FALSE(block.plannedDate.has_value());
        EXPECT_EQ(block.title, source.blocks().at(i).title);
        EXPECT_EQ(block.blockType, source.blocks().at(i).blockType);
        EXPECT_EQ(block.priority, source.blocks().at(i).priority);
    }
    EXPECT_EQ(h.stored(), QList{source}) << "picking leaves the stored template alone";

    const auto idea = h.container.read(creatorCommandsProvider)
                          ->createIdea(CreatorContentIdea({.title = u"Kulaklık incelemesi"_s, .createdAt = Instant::now()}));
    ASSERT_TRUE(idea.isSuccess());
    const qint64 ideaId = *idea.value().id();
    applyCreatorTemplateToIdea(h.container, ideaId, picked);

    const std::vector<CreatorIdeaTask> tasks = h.container.read(creatorRepositoryProvider)->loadIdeaDetail(ideaId).tasks;
    // Exactly three tasks: the new idea's document gets no extra empty row before or after the
    // template's blocks.
    ASSERT_EQ(tasks.size(), 3u);
    QStringList titles;
    for (const CreatorIdeaTask &task : tasks)
        titles << task.title();
    EXPECT_EQ(titles, (QStringList{u"Giriş"_s, u"Kutu açılışı"_s, u"Sonuç"_s}));
    EXPECT_FALSE(tasks[1].isCompleted());
    const std::optional<Json> layout = h.store()->read(u"layout:"_s + QString::number(ideaId));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ((*layout)["count"], 2);
    EXPECT_EQ((*layout)["weights"], Json::array({1.0, 3.0})) << "the document keeps its width, the new column takes the template's";
    // Assignments map a task's id, written as a string, to its column counted from 0. The
    // template's counts {2, 1} therefore give 0, 0 and 1.
    EXPECT_EQ((*layout)["assignments"][std::to_string(*tasks[0].id())], 0);
    EXPECT_EQ((*layout)["assignments"][std::to_string(*tasks[1].id())], 0);
    EXPECT_EQ((*layout)["assignments"][std::to_string(*tasks[2].id())], 1);
}

TEST(CreatorTemplateLibrary, EditorKeepsAFailedSaveOnScreenUntilARetryStoresIt)
{
    TemplatesHarness h;
    const CreatorTemplate existing = vlogTemplate();
    QList<CreatorTemplate> sent;
    // What the save callback returns: empty means that the save worked, a text is the error to
    // show. The callback reads it by reference, so the test can change the outcome between saves.
    std::optional<QString> answer;
    auto *root = new QWidget;
    h.show(root);
    // Pushes the editor without the section, so the callback below takes the place of the store
    // and sees each template sent.
    h.stack->push(std::make_shared<WorkspaceRoute>([&]() -> QWidget * {
        return new CreatorTemplateEditorPage(
            existing,
            [&](const CreatorTemplate &value) {
                sent.append(value);
                return answer;
            },
            h.options().editor);
    }));
    testing::settle();
    EXPECT_EQ(h.status(), u"Kaydedildi"_s);
    EXPECT_FALSE(h.find(u"creator-template-retry"_s)->isVisible());

    auto *name = h.find<QLineEdit>(u"creator-template-name"_s);
    // Typing x and deleting it makes two changes but ends at the stored name, so the waits that
    // run next find nothing to save.
    name->insert(u"x"_s);
    name->backspace();
    h.runAutosaves();
    EXPECT_EQ(h.status(), u"Kaydedildi"_s);
    EXPECT_TRUE(sent.isEmpty()) << "content back at the stored state is not sent";

    answer = u"Şablon kaydedilemedi. Değişiklikleriniz korunuyor."_s;
    name->insert(u" 2"_s);
    h.runAutosaves();
    EXPECT_EQ(h.status(), u"Kaydedilemedi"_s);
    EXPECT_EQ(h.find<QLabel>(u"creator-template-error"_s)->text(), *answer);
    EXPECT_TRUE(h.find(u"creator-template-retry"_s)->isVisible());
    // Leaving tries the save again; while that still fails, closing the page would lose the text.
    h.click(u"creator-template-back"_s);
    EXPECT_NE(h.editor(), nullptr) << "the page stays while its save fails";

    answer.reset();
    h.click(u"creator-template-retry"_s);
    EXPECT_EQ(h.status(), u"Kaydedildi"_s);
    // Failed attempts are recorded too, so only the last entry is sure to be the one that was
    // accepted.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.back().name(), u"Vlog 2"_s);
    // A save changes the name but must keep the creation time of the template it was opened with.
    EXPECT_EQ(sent.back().createdAt(), existing.createdAt());
    h.click(u"creator-template-back"_s);
    EXPECT_EQ(h.editor(), nullptr);
}

TEST(CreatorTemplateLibrary, ContentCreationPageShowsTheTemplatesSection)
{
    ContentCreationHarness h;
    h.idea(u"Kamera testi"_s);
    h.start();
    auto *section = h.find(u"creator-templates-section"_s);
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->isVisible());
    EXPECT_NE(section->findChild<QWidget *>(u"creator-templates-empty"_s), nullptr);
    // A widget scrolled out of sight still counts as visible in Qt, so the section is scrolled
    // into view before the screenshot.
    h.find<QScrollArea>(u"creator-scroll"_s)->ensureWidgetVisible(section);
    testing::settle();
    testing::saveScreenshot(*h.window, u"content_creation_templates_section"_s);
}

} // namespace
} // namespace orvel::content_creation_fixture
