/*
 * Runs the document workspace of one idea over a real database and checks how column layouts,
 * typed text and refusals to leave come out on screen and in the tables. The fixture creates the
 * idea through the commands, and open() builds the workspace from the container's parameters, with
 * its delays captured so that a test decides when they run. Tests act through the picker, the
 * columns, the editor or the buttons, let events settle, and read the result from the widgets or
 * the database. Closing the window and calling open() again shows what was really stored.
 */
#include "application/creator/creator_commands.h"
#include "data/planner_test_database.h"
#include "domain/repositories/creator_workspace_store.h"
#include "features/creator/creator_document_workspace.h"
#include "features/creator/open_creator_document_workspace.h"
#include "features/shared/creator_column_count_picker.h"
#include "features/shared/creator_resizable_columns.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/provider_test_support.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"

#include "editor/controller/editor_document_controller.h"
#include "features/shared/creator_native_document_editor.h"
#include "editor/controller/editor_input_lease.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/view/creator_editor_viewport.h"

#include "ui/widgets/snack_bar_overlay.h"

#include <QAbstractButton>
#include <QDialog>
#include <QInputMethodEvent>
#include <QApplication>
#include <QTest>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One idea with two paragraphs over a real database, and its workspace in a window.
class CreatorDocumentWorkspaceTest : public ::testing::Test {
protected:
    // The container is bound to the database in files, and the window's workspace gets its
    // parameters from the container, so the members stand in order of dependence. TearDown()
    // closes the window while the others are still alive.
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    qint64 ideaId = 0;
    QString ideaSyncId;
    std::unique_ptr<QWidget> window;
    // Plain pointer set by open(). The widget goes with window, so it must not be used between
    // window.reset() and the next open().
    CreatorDocumentWorkspace *workspace = nullptr;

    void SetUp() override
    {
        const auto commands = container.read(creatorCommandsProvider);
        const auto idea = commands->createIdea(
            CreatorContentIdea({.title = u"Kamera incelemesi"_s, .isCritical = false, .createdAt = Instant::now()}));
        ASSERT_TRUE(idea.isSuccess());
        ideaId = *idea.value().id();
        // Distinct sort orders: the document order must not hang on creation times.
        double sortOrder = 0;
        // The counter gives Giriş 0 and Kapanış 1, so Kapanış is the last paragraph, the one
        // typeAtEnd() writes into.
        for (const QString &title : {u"Giriş"_s, u"Kapanış"_s}) {
            const auto block = commands->createIdeaTask(CreatorIdeaTask({.ideaId = ideaId,
                                                                         .title = title,
                                                                         .sortOrder = sortOrder++,
                                                                         .createdAt = Instant::now(),
                                                                         .blockType = CreatorIdeaBlockType::paragraph}));
            ASSERT_TRUE(block.isSuccess());
        }
        // Needed because the layout's row is named by this sync id, while the store is asked by
        // the local id.
        ideaSyncId = files.query(u"SELECT sync_id FROM creator_content_ideas WHERE id = ?"_s, {ideaId})
                         .front()
                         .text(u"sync_id"_s);
    }
    void TearDown() override
    {
        window.reset();
        testing::settle();
    }

    QList<qint64> storedRowIds()
    {
        QList<qint64> ids;
        for (const SqlRow &row :
             files.query(u"SELECT id FROM creator_idea_tasks WHERE idea_id = ? ORDER BY id"_s, {ideaId}))
            ids << row.integer(u"id"_s);
        return ids;
    }

    // Work the workspace wanted to run later, each with its wait. Nothing in this list runs by
    // itself; a test calls the function to let the time pass at once.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> delays;

    void open(int width, int height = 700)
    {
        auto parameters = creatorDocumentWorkspaceParameters(container, ideaId, u"Kamera incelemesi"_s, {});
        parameters.tasks = parameters.readTasks();
        // The callback captures the fixture, which outlives the workspace because TearDown() drops
        // the window first.
        parameters.delay = [this](std::chrono::milliseconds wait, std::function<void()> run) {
            delays.emplace_back(wait, std::move(run));
        };
        workspace = new CreatorDocumentWorkspace(std::move(parameters));
        window = testing::showInWindow(workspace, QSize(width, height));
        testing::settle();
    }

    std::shared_ptr<CreatorWorkspaceStore> store() const { return container.read(creatorWorkspaceStoreProvider); }
    // Gives nothing while no layout is stored under the idea's local id.
    std::optional<Json> storedLayout() const { return store()->read(u"layout:"_s + QString::number(ideaId)); }

    // Hidden widgets are passed over, so null means not shown, whether the widget is missing or
    // just hidden.
    template <class W = QWidget>
    W *find(const QString &key) const
    {
        for (W *widget : window->findChildren<W *>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    QStringList storedTitles()
    {
        QStringList titles;
        for (const SqlRow &row : files.query(
                 u"SELECT title FROM creator_idea_tasks WHERE idea_id = ? ORDER BY sort_order"_s, {ideaId}))
            titles << row.text(u"title"_s);
        return titles;
    }
    // Puts the caret behind the last character of the whole document and sends the keys to the
    // editor's surface. With an empty text it only sets focus and caret, which the export test
    // needs before it composes.
    void typeAtEnd(CreatorNativeDocumentEditor &editor, const QString &text)
    {
        EditorDocumentController &controller = editor.session().document();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        editor.surface()->setFocus(Qt::OtherFocusReason);
        controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
        QTest::keyClicks(editor.surface(), text);
        QApplication::processEvents();
    }
    CreatorColumnCountPicker *picker() const { return window->findChild<CreatorColumnCountPicker *>(); }
    CreatorResizableColumns *columns() const { return workspace->columns(); }
};

TEST_F(CreatorDocumentWorkspaceTest, ChoosingThreeColumnsStoresTheLayoutAndShowsTheActiveColumn)
{
    open(1400);
    EXPECT_EQ(picker()->text(), u"1 sütun ▾"_s);
    EXPECT_FALSE(find<QLabel>(u"creator-document-active-column"_s));

    picker()->choose(3);
    testing::settle();

    const std::optional<Json> layout = storedLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ((*layout)["kind"], "layout");
    EXPECT_EQ((*layout)["count"], 3);
    EXPECT_EQ((*layout)["weights"], Json::parse("[1.0, 1.0, 1.0]"));
    EXPECT_EQ((*layout)["idea_sync_id"], ideaSyncId.toStdString());
    // The row itself carries the idea's sync id, so another device finds the same layout.
    const auto rows = files.query(u"SELECT document_json FROM creator_workspace_documents WHERE sync_id = ?"_s,
                                  {u"creator-layout:"_s + ideaSyncId});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Json::parse(rows.front().text(u"document_json"_s).toStdString())["count"], 3);

    EXPECT_EQ(picker()->text(), u"3 sütun ▾"_s);
    ASSERT_TRUE(find<QLabel>(u"creator-document-active-column"_s));
    EXPECT_EQ(find<QLabel>(u"creator-document-active-column"_s)->text(), u"Aktif: 1. sütun"_s);
    EXPECT_EQ(columns()->configuration().columnCount, 3);

    // Indexes start at 0 and the label counts from 1, so tab 2 is shown as "3. sütun".
    columns()->selectTab(2);
    testing::settle();
    EXPECT_EQ(workspace->activeColumn(), 2);
    EXPECT_EQ(find<QLabel>(u"creator-document-active-column"_s)->text(), u"Aktif: 3. sütun"_s);

    // A reopened workspace reads the same columns back.
    window.reset();
    testing::settle();
    open(1400);
    EXPECT_EQ(picker()->text(), u"3 sütun ▾"_s);
    EXPECT_EQ(workspace->columnWeights(), (QList<double>{1, 1, 1}));
}

TEST_F(CreatorDocumentWorkspaceTest, ALayoutChangedElsewhereRefusesTheDragAndTheLeavingUntilReloaded)
{
    open(1400);
    picker()->choose(2);
    testing::settle();
    ASSERT_TRUE(storedLayout());
    // Written past the workspace, which still holds the weights it stored itself. json() makes the
    // value an array; without it json_set() would store the text "[3, 1]".
    files.execute(u"UPDATE creator_workspace_documents SET document_json = json_set(document_json, '$.weights', "
                  "json('[3, 1]')) WHERE sync_id = ?"_s,
                  {u"creator-layout:"_s + ideaSyncId});

    // Drags the border after the first column. The new weights are refused because the stored
    // layout is no longer the one this workspace knows.
    columns()->startResize(0);
    columns()->updateResize(60);
    columns()->endResize();
    testing::settle();

    const QString message = u"Sütun düzeni kaydedilemedi: Bad state: Sütun düzeni başka cihazda değişti. "
                            "Güncel düzeni yükleyin."_s;
    ASSERT_TRUE(workspace->layoutMessage());
    EXPECT_EQ(*workspace->layoutMessage(), message);
    ASSERT_TRUE(find<QLabel>(u"creator-document-layout-message"_s));
    EXPECT_EQ(find<QLabel>(u"creator-document-layout-message"_s)->text(), message);
    auto *reload = find<QAbstractButton>(u"creator-document-layout-reload"_s);
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->text(), u"Düzeni yükle"_s);
    // The other device's weights stay stored, and the page cannot be left over them.
    EXPECT_EQ((*storedLayout())["weights"], Json::parse("[3, 1]"));
    EXPECT_FALSE(workspace->flush());
    EXPECT_FALSE(workspace->requestPop());
    testing::settle();
    // Asked again after the events have settled, so that the first refusal is shown not to turn
    // into a leave later on.
    EXPECT_FALSE(workspace->requestPop());

    reload->click();
    testing::settle();
    EXPECT_FALSE(workspace->layoutMessage());
    EXPECT_FALSE(find<QWidget>(u"creator-document-layout-error"_s));
    EXPECT_EQ(workspace->columnWeights(), (QList<double>{3, 1}));
    // Once the stored weights are taken over, nothing is in conflict and flush() succeeds again;
    // the idea still has its two paragraphs.
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(storedRowIds().size(), 2);
}

TEST_F(CreatorDocumentWorkspaceTest, ColumnsStandSideBySideOrInTabsByWidth)
{
    struct Case {
        int width;
        int count;
        QList<double> weights;
        CreatorColumnsArrangement arrangement;
        QList<double> widths;
    };
    // Neighbouring columns are 12 apart: 394 + 12 + 394 = 800, and one less switches to tabs. In
    // the third case 1212 - 24 = 1188 is shared 1:1:4, which would give 198, 198 and 792; the
    // first two come out at 240 instead, and the last gets the remaining 708.
    const Case cases[] = {
        {800, 2, {1, 1}, CreatorColumnsArrangement::sideBySide, {394, 394}},
        {799, 2, {1, 1}, CreatorColumnsArrangement::tabs, {}},
        {1212, 3, {1, 1, 4}, CreatorColumnsArrangement::sideBySide, {240, 240, 708}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        Json layout = {{"count", c.count}, {"assignments", Json::object()}, {"weights", Json::array()}};
        for (const double weight : c.weights)
            layout["weights"].push_back(weight);
        // The last argument is read anew for each case, because the case before has left a layout
        // under the same key.
        store()->write(u"layout:"_s + QString::number(ideaId), layout, storedLayout());
        // The margin lies on both sides, so the window is wider by two of them and the columns get
        // exactly c.width.
        open(c.width + 2 * CreatorDocumentWorkspace::kWorkspaceMargin);
        ASSERT_TRUE(columns());
        EXPECT_EQ(columns()->width(), c.width);
        EXPECT_EQ(columns()->arrangement(), c.arrangement);
        if (c.arrangement == CreatorColumnsArrangement::tabs) {
            QStringList tabs;
            // Picks the tabs out of whatever buttons the columns contain: visible ones whose text
            // starts with "Sütun".
            for (QAbstractButton *tab : columns()->findChildren<QAbstractButton *>())
                if (tab->isVisible() && tab->text().startsWith(u"Sütun"_s))
                    tabs << tab->text();
            EXPECT_EQ(tabs, (QStringList{u"Sütun 1"_s, u"Sütun 2"_s}));
        } else {
            EXPECT_EQ(columns()->laidOutWidths(), c.widths);
        }
        // Closed before the next case writes its layout, so that no open workspace still holds the
        // old one.
        window.reset();
        testing::settle();
    }
}

// A transition whose other participant keeps a column's input: resuming fails and the
// workspace stays frozen, refusing to close, until the transition's bound; then it stores what
// it showed, opens the document again from the database and can be closed.
TEST_F(CreatorDocumentWorkspaceTest, AWorkspaceHeldByAForeignLeaseLeavesTheTransitionAfterItsBound)
{
    open(1000);
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    ASSERT_TRUE(editor);
    typeAtEnd(*editor, u" yeni"_s);

    const std::shared_ptr<EditorTransitionPause> pause = workspace->freeze();
    // A second freeze() joins the running transition: it returns the same pause and, as the count
    // of delays shows, schedules no second bound.
    EXPECT_EQ(workspace->freeze(), pause);
    ASSERT_TRUE(workspace->isFrozen());
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays.front().first, std::chrono::milliseconds(30000));
    EXPECT_TRUE(pause->paused().get());
    EXPECT_TRUE(pause->isCurrent());
    // Plays the other participant. The variable keeps the lease until the test ends, so the freeze
    // does not end because the lease was released.
    const std::shared_ptr<EditorInputLease> foreign = editor->session().document().suspendInput();

    // With the foreign lease on the document the pause is no longer current, so checkpoint and
    // resume both fail and the workspace stays as it was.
    EXPECT_FALSE(pause->isCurrent());
    EXPECT_FALSE(pause->checkpoint().get());
    EXPECT_FALSE(pause->resume());
    EXPECT_TRUE(workspace->isFrozen());
    EXPECT_FALSE(workspace->flush());
    EXPECT_FALSE(workspace->requestPop());

    // Moved out before clear() destroys the entry, and the list is emptied before the call, so
    // anything scheduled during the call is kept.
    const auto bound = std::move(delays.front().second);
    delays.clear();
    bound();
    testing::settle();
    EXPECT_FALSE(workspace->isFrozen());
    // The text typed before the freeze reaches the table although resume() failed.
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış yeni"_s}));
    CreatorNativeDocumentEditor *rebuilt = workspace->paneEditor(0);
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(&rebuilt->session().document(), &editor->session().document());
    // The foreign lease is still held, but it was taken on the earlier document; the one opened
    // again accepts input.
    EXPECT_FALSE(rebuilt->session().document().inputSuspended());
    EXPECT_TRUE(workspace->flush());
}

TEST_F(CreatorDocumentWorkspaceTest, TheExportWaitsForTheWordBeingComposed)
{
    open(1000);
    QStringList messages;
    QWidget *shown = window.get();
    // Takes the place of the overlay's timer: the message is noted while it is current and then
    // expires at once, so the test does not wait.
    SnackBarOverlay::install(shown, [&messages, shown](std::chrono::milliseconds, std::function<void()> expire) {
        messages << SnackBarOverlay::of(shown).currentMessage();
        expire();
    });
    // Only a visible dialog counts as open. The cast gives both returns the same type, which a
    // lambda without a declared return type requires.
    const auto exportDialog = [&] {
        for (QDialog *dialog : window->findChildren<QDialog *>(u"creator-document-export-dialog"_s))
            if (dialog->isVisible())
                return dialog;
        return static_cast<QDialog *>(nullptr);
    };
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    ASSERT_TRUE(editor);
    typeAtEnd(*editor, QString());
    // Preedit text without a commit string leaves the word unfinished, which is the state the
    // export has to refuse.
    QInputMethodEvent compose(u"ş"_s, {});
    QApplication::sendEvent(editor->surface(), &compose);
    ASSERT_TRUE(editor->session().document().compositionIsActive());

    find<QAbstractButton>(u"creator-document-export-open"_s)->click();
    testing::settle();
    EXPECT_EQ(messages, QStringList{u"Önce yazmakta olduğunuz kelimeyi tamamlayın."_s});
    EXPECT_FALSE(exportDialog());

    // Empty preedit text together with a commit string ends the composition and enters the ş.
    QInputMethodEvent commit;
    commit.setCommitString(u"ş"_s);
    QApplication::sendEvent(editor->surface(), &commit);
    ASSERT_FALSE(editor->session().document().compositionIsActive());
    find<QAbstractButton>(u"creator-document-export-open"_s)->click();
    testing::settle();
    QDialog *dialog = exportDialog();
    ASSERT_TRUE(dialog);
    // Still the one message of the first click; the second click opened the dialog without
    // another.
    EXPECT_EQ(messages.size(), 1);
    dialog->reject();
    testing::settle();
}

TEST_F(CreatorDocumentWorkspaceTest, ScreenshotsWithThreeColumns)
{
    open(1400, 800);
    picker()->choose(3);
    testing::settle();
    // The test asks only that each picture is saved; it compares none of them with an expected
    // one.
    for (const auto &[width, name] : {std::pair{1400, u"creator_workspace_1400"_s}, std::pair{900, u"creator_workspace_900"_s},
                                      std::pair{700, u"creator_workspace_700"_s}}) {
        window->resize(width, 800);
        testing::settle();
        EXPECT_TRUE(testing::saveScreenshot(*window, name));
    }
    window->resize(1400, 800);
    testing::settle();
    auto *paper = workspace->paneEditor(0)->findChild<QAbstractButton *>(u"creator-paper-mode-toggle"_s);
    ASSERT_TRUE(paper);
    paper->click();
    testing::settle();
    // The tooltip tells that the click took effect before the picture is taken.
    EXPECT_EQ(paper->toolTip(), u"Kesintisiz görünüm"_s);
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_1400_a4"_s));
}

} // namespace
} // namespace orvel
