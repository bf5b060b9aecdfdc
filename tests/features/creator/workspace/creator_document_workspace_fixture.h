/*
 * Builds one idea in a test database and drives the real workspace widget over it. SetUp stores
 * the idea and its paragraphs, then a test calls open(), which puts the workspace in a window and,
 * unless told otherwise, waits until it has loaded. From there a test acts through the widgets, by
 * typing or clicking, and checks the outcome by querying the tables directly rather than asking
 * the workspace. The helpers that use the window or the workspace need open() first. Delayed work
 * and snack bars are diverted into lists.
 */
#pragma once

#include "application/creator/creator_commands.h"
#include "data/planner_test_database.h"
#include "domain/repositories/creator_workspace_store.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/creator/workspace/open_creator_document_workspace.h"
#include "features/shared/document/columns/creator_column_count_picker.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/provider_test_support.h"
#include "process_events_until.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/shown_widgets.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/workspace/workspace_page_stack.h"

#include "editor/controller/editor_document_controller.h"
#include "features/shared/document/creator_native_document_editor.h"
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
#include <QListView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::testing {

// One idea with two paragraphs over a real database, and its workspace in a window.
class CreatorDocumentWorkspaceFixture : public ::testing::Test {
protected:
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    // Declared before the container, whose database binding is taken from it; members are
    // destroyed in reverse, so the container goes before the database it uses.
    testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    qint64 ideaId = 0;
    QString ideaSyncId;
    std::optional<CreatorContentIdea> idea;
    std::unique_ptr<QWidget> window;
    // Null until open(), which hands the widget over to the window; not to be deleted or used once
    // the window is reset.
    CreatorDocumentWorkspace *workspace = nullptr;

    void SetUp() override
    {
        const auto commands = container.read(creatorCommandsProvider);
        const auto idea = commands->createIdea(
            CreatorContentIdea({.title = u"Kamera incelemesi"_s, .isCritical = false, .createdAt = Instant::now()}));
        // A fatal failure here makes GoogleTest skip the test body, so tests may rely on the idea
        // and its id being set.
        ASSERT_TRUE(idea.isSuccess());
        ideaId = *idea.value().id();
        // The local result hides the member of the same name, hence the explicit this.
        this->idea = idea.value();
        // Distinct sort orders: the document order must not hang on creation times.
        double sortOrder = 0;
        for (const QString &title : {u"Giriş"_s, u"Kapanış"_s}) {
            // The post-increment gives "Giriş" sort order 0 and "Kapanış" 1, the order
            // storedTitles() reads them back in.
            const auto block = commands->createIdeaTask(CreatorIdeaTask({.ideaId = ideaId,
                                                                         .title = title,
                                                                         .sortOrder = sortOrder++,
                                                                         .createdAt = Instant::now(),
                                                                         .blockType = CreatorIdeaBlockType::paragraph}));
            ASSERT_TRUE(block.isSuccess());
        }
        // Draft and revision rows are keyed by the sync id, not the row id, so it is looked up
        // once here. The row exists because createIdea succeeded, so front() has something to
        // return.
        ideaSyncId = files.query(u"SELECT sync_id FROM creator_content_ideas WHERE id = ?"_s, {ideaId})
                         .front()
                         .text(u"sync_id"_s);
    }
    void TearDown() override
    {
        // The widgets go while the container and the database, destroyed only after TearDown, are
        // still there for them.
        window.reset();
        testing::settle();
    }

    // In id order, not document order: comparing the lists from before and after an edit shows
    // whether rows were kept or replaced, whatever their positions.
    QList<qint64> storedRowIds()
    {
        QList<qint64> ids;
        for (const SqlRow &row :
             files.query(u"SELECT id FROM creator_idea_tasks WHERE idea_id = ? ORDER BY id"_s, {ideaId}))
            ids << row.integer(u"id"_s);
        return ids;
    }

    // Work the workspace asked to have delayed, with its wait, in the order of asking. Nothing
    // here runs by itself: a test calls the stored function when the wait is to be over.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> delays;
    // The workspace as a tab shows it: the root of a page stack, over which pages open.
    bool inPageStack = false;

    // With recovery the workspace keeps crash drafts and follows the container's blocks.
    void open(int width, int height = 700, bool recovery = false,
              const std::function<void(CreatorDocumentWorkspaceParameters &)> &configure = {})
    {
        auto parameters = recovery ? creatorDocumentWorkspaceParameters(container, *idea, {})
                                   : creatorDocumentWorkspaceParameters(container, ideaId, u"Kamera incelemesi"_s, {});
        parameters.tasks = parameters.readTasks();
        parameters.delay = [this](std::chrono::milliseconds wait, std::function<void()> run) {
            delays.emplace_back(wait, std::move(run));
        };
        // Last before construction, so that a test can replace what was set above, such as the
        // store or the delay, and the workspace still sees it from the start.
        if (configure)
            configure(parameters);
        workspace = new CreatorDocumentWorkspace(std::move(parameters));
        // The cast gives both branches the common type QWidget.
        QWidget *root = inPageStack ? static_cast<QWidget *>(new WorkspacePageStack(workspace)) : workspace;
        window = testing::showInWindow(root, QSize(width, height));
        testing::settle();
        if (waitsForOpening)
            waitForOpening();
    }
    // Set to false before open() to look at the workspace while it still loads; the test then
    // calls waitForOpening() itself, after releasing whatever it holds back.
    bool waitsForOpening = true;
    // The workspace reads its document and binds its recovery on its worker and builds its
    // columns one per turn of the event loop.
    void waitForOpening()
    {
        // A timeout leaves only this function: open() and the test go on, with the failure
        // recorded.
        ASSERT_TRUE(testing::processEventsUntil([this] { return !workspace->isLoading(); }));
        testing::settle();
    }

    // The idea's crash drafts, oldest first, and its history's revisions.
    struct DraftRow {
        qint64 draftSequence;
        qint64 savedSequence;
        // Empty where the column is NULL, so a draft row can exist without any draft text.
        std::optional<QString> draftJson;
    };
    std::vector<DraftRow> drafts()
    {
        std::vector<DraftRow> rows;
        for (const SqlRow &row : files.query(u"SELECT draft_sequence, saved_sequence, draft_json FROM "
                                             "local_document_drafts WHERE owner_sync_id = ? ORDER BY created_at"_s,
                                             {ideaSyncId}))
            rows.push_back({row.integer(u"draft_sequence"_s), row.integer(u"saved_sequence"_s),
                            row.optionalText(u"draft_json"_s)});
        return rows;
    }
    qint64 revisionCount()
    {
        return files.count(u"SELECT COUNT(*) FROM local_document_revisions WHERE owner_sync_id = ?"_s, {ideaSyncId});
    }

    std::shared_ptr<CreatorWorkspaceStore> store() const { return container.read(creatorWorkspaceStoreProvider); }
    // The key joins the prefix and the row id: idea 7 has its layout under "layout:7".
    std::optional<Json> storedLayout() const { return store()->read(u"layout:"_s + QString::number(ideaId)); }

    // Looks among visible widgets only, so null can mean hidden as well as absent.
    template <class W = QWidget>
    W *find(const QString &key) const { return testing::visibleChild<W>(*window, key); }
    QStringList storedTitles()
    {
        QStringList titles;
        for (const SqlRow &row : files.query(
                 u"SELECT title FROM creator_idea_tasks WHERE idea_id = ? ORDER BY sort_order"_s, {ideaId}))
            titles << row.text(u"title"_s);
        return titles;
    }
    // The window is activated first because a widget gets keyboard focus only in the active
    // window. The caret goes behind the last character: for "Giriş\nKapanış" that is 5 + 1 + 7 =
    // 13, so typing " taslak" extends the second paragraph.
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
    // A freeze the busy workspace refuses: a blocked pause that froze, paused and leased nothing.
    std::shared_ptr<EditorTransitionPause> expectBlockedFreeze()
    {
        const std::shared_ptr<EditorTransitionPause> blocked = workspace->freeze();
        // get() waits for the result, so a pause that never finished would hang the test here. The
        // first column's editor must already exist, as it is used below without a check.
        EXPECT_TRUE(blocked->paused().get());
        EXPECT_FALSE(blocked->isCurrent());
        EXPECT_FALSE(blocked->checkpoint().get());
        EXPECT_FALSE(workspace->isFrozen());
        EXPECT_FALSE(workspace->paneEditor(0)->isFrozen());
        EXPECT_FALSE(workspace->paneEditor(0)->session().document().inputSuspended()) << "no lease was taken";
        return blocked;
    }
    CreatorColumnCountPicker *picker() const { return window->findChild<CreatorColumnCountPicker *>(); }
    // The column's editor once it is there: following the store can rebuild the columns, and the
    // new columns build their editors when first laid out, a turn of the event loop later.
    CreatorNativeDocumentEditor *shownEditor(int column) const
    {
        // Events are processed only if the editor is not there yet. ADD_FAILURE is used because
        // ASSERT macros cannot return from a function with a result; callers must therefore be
        // ready for null.
        if (!workspace->paneEditor(column)
            && !testing::processEventsUntil([this, column] { return workspace->paneEditor(column) != nullptr; }))
            ADD_FAILURE() << "column " << column << " shows no editor";
        return workspace->paneEditor(column);
    }
    // Without an editor the text is empty, but shownEditor() has already failed the test, so this
    // cannot pass for an empty column.
    QString editorText(int column) const
    {
        CreatorNativeDocumentEditor *editor = shownEditor(column);
        return editor ? editor->session().document().value().text : QString();
    }
    // Every snack bar the window shows from now on lands in `snackBars`.
    void captureSnackBars()
    {
        QWidget *shown = window.get();
        // The overlay calls this in place of a real timer. The message is read before expire() is
        // called, since expiring ends the bar that holds it; no test has to sit out the display
        // time.
        SnackBarOverlay::install(shown, [this, shown](std::chrono::milliseconds, std::function<void()> expire) {
            snackBars << SnackBarOverlay::of(shown).currentMessage();
            expire();
        });
    }
    static QDialog *shownDialog(const QString &name) { return testing::shownDialog(name); }
    // A click on the row of the dialog's list whose key is `key`.
    static void clickRow(QDialog &dialog, const QString &list, const QString &key)
    {
        auto *view = dialog.findChild<QListView *>(list);
        ASSERT_TRUE(view);
        // The row is matched by the key stored under its role, so neither its position nor its
        // displayed text matters.
        clickListRow(*view, key, RecoveryEntryList::kKeyRole);
    }

    QStringList snackBars;
    // Null while the workspace is still loading its document.
    CreatorResizableColumns *columns() const { return workspace->columns(); }
};

} // namespace orvel::testing
