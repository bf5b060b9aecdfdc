/*
 * Checks when the native document editor saves, what its status line says and what survives when
 * it closes. Edits reach the session's document through the keyboard or the controller, and a
 * flush, a loss of focus or closing sends them to an in-memory store whose call count shows
 * whether a save happened. Hosted editors borrow the page's session and save after they are gone;
 * owning editors save while they are being destroyed and fall back on the recovery journal for
 * what cannot be saved. A last test covers the text form of durations.
 */
#include "features/shared/document/creator_native_document_editor_fixture.h"

#include "core/errors/errors.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "features/shared/texts/creator_task_seconds_text.h"
#include "services/recovery/document_recovery_journal.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"

#include <QDialog>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::HostedEditorPage;
using testing::ideaTask;
using testing::OwningEditorTest;

// The page's session drops its autosave callback, so the count stays at 0 after typing and the one
// save can only come from the focus leaving.
TEST(CreatorNativeDocumentEditor, StatusFollowsTheSessionAndFocusLossSaves)
{
    HostedEditorPage f({ideaTask(12, u"giriş"_s)});
    EXPECT_EQ(f.status(), u"Kaydedildi"_s);
    EXPECT_FALSE(f.statusAction());
    EXPECT_FALSE(f.editor->hasPendingChanges());

    f.typeAtEnd(u" metni"_s);
    EXPECT_EQ(f.status(), u"Kaydedilecek…"_s);
    EXPECT_TRUE(f.editor->hasPendingChanges());
    EXPECT_EQ(f.store.calls, 0);
    f.page.screenshot(u"creator_native_document_editor_core"_s);

    // The focus has to land on another widget of the same page; the events are then processed so
    // that the editor has reacted before the count is read.
    f.elsewhere->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(f.store.calls, 1) << "leaving the editor saves the column";
    EXPECT_EQ(testing::titlesOf(f.session->persistedTasks()), QStringList{u"giriş metni"_s});
    EXPECT_EQ(f.status(), u"Kaydedildi"_s);
}

TEST(CreatorNativeDocumentEditor, AFailedSaveKeepsTheTextAndOffersARetry)
{
    HostedEditorPage f({ideaTask(12, u"giriş"_s)});
    // The store throws instead of answering, which makes flush return false rather than let the
    // error out.
    f.store.answer = [](QList<CreatorIdeaTask>) -> QList<CreatorIdeaTask> { throw StateError(u"disk dolu"_s); };
    f.typeAtEnd(u"!"_s);
    EXPECT_FALSE(f.editor->flush());
    EXPECT_EQ(f.status(), u"Kaydedilemedi · yazdıklarınız korunuyor"_s);
    QPushButton *retry = f.statusAction();
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), u"Kaydı yeniden dene"_s);
    EXPECT_EQ(f.controller().value().text, u"giriş!"_s);

    // Without the throwing answer the store accepts saves again, so the same unsaved text goes
    // through on the retry.
    f.store.answer = {};
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(f.status(), u"Kaydedildi"_s);
    EXPECT_EQ(testing::titlesOf(f.session->persistedTasks()), QStringList{u"giriş!"_s});
}

TEST(CreatorNativeDocumentEditor, AConflictReloadsOnlyAfterTheConfirmationAndBlocksFlushesMeanwhile)
{
    HostedEditorPage f({ideaTask(12, u"giriş"_s)});
    f.typeAtEnd(u" yerel"_s);
    // Tasks from outside meet an unsaved local edit here, and that makes the conflict: neither
    // text replaces the other until the user decides.
    f.session->receiveTasks({ideaTask(12, u"uzak"_s)});
    EXPECT_EQ(f.status(), u"Dış değişiklik var · taslak korunuyor"_s);
    QPushButton *reload = f.statusAction();
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->text(), u"Güncel belgeyi yükle"_s);

    // The click only opens the confirmation. The local text is still there afterwards and gives
    // way to "uzak" once the confirm button is pressed.
    QTest::mouseClick(reload, Qt::LeftButton);
    QDialog *confirm = f.dialog(u"creator-reload-dialog"_s);
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(f.editor->flush()) << "no save while a dialog that may change the document is open";
    EXPECT_EQ(f.controller().value().text, u"giriş yerel"_s);
    QTest::mouseClick(confirm->findChild<QPushButton *>(u"creator-reload-confirm"_s), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.controller().value().text, u"uzak"_s);
    EXPECT_EQ(f.status(), u"Kaydedildi"_s);
}

TEST(CreatorNativeDocumentEditor, AHostedEditorLeavesItsSessionAliveAndSavesAfterItCloses)
{
    // Declared before the page because the editor's callback writes to it by reference, so it has
    // to outlive the editor.
    std::optional<EditorViewPosition> kept;
    HostedEditorPage f({ideaTask(12, u"giriş"_s), ideaTask(13, u"gelişme"_s)},
                       [&](CreatorNativeDocumentEditorParameters &parameters) {
                           parameters.onViewPositionChanged = [&](const EditorViewPosition &position) {
                               kept = position;
                           };
                       });
    f.typeAtEnd(u"!"_s);
    // Captured while the editor still exists; the position has to reach the callback before the
    // next editor can use it.
    ASSERT_TRUE(f.editor->captureViewPosition());
    // The QPointer turns null with this, while the session and the store stay usable. The hosted
    // save is put off to the event loop, hence 0 calls before processEvents and 1 after.
    delete f.editor;
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->extent.has_value());
    EXPECT_FALSE(f.session->isDisposed());
    EXPECT_EQ(f.store.calls, 0) << "the save waits until the current event is done";
    QApplication::processEvents();
    EXPECT_EQ(f.store.calls, 1);

    // The next editor on the same session opens where the first left the selection.
    f.parameters.initialPosition = kept;
    f.open();
    EXPECT_EQ(f.controller().value().text, u"giriş\ngelişme!"_s);
    EXPECT_FALSE(PendingEditorSaves::instance().isRegistered(f.editor.data())) << "the host registers its own";
}

TEST(CreatorNativeDocumentEditor, AThemeChangeReachesTheOpenEditor)
{
    // Fixes the starting theme, so the first colour check does not depend on the theme the
    // application had before.
    testing::ScopedApplicationTheme lightTheme(OrvelTheme::light());
    HostedEditorPage f({ideaTask(12, u"giriş"_s)});
    // Reads the configuration anew at each call, so the waits below see a colour that arrives
    // later.
    const auto inkOf = [&] { return f.surface().configuration().colors.text; };
    const QColor lightInk = OrvelTheme::light().palette().color(QPalette::Text);
    const QColor darkInk = OrvelTheme::dark().palette().color(QPalette::Text);
    ASSERT_EQ(inkOf(), lightInk);
    {
        // As the window's theme switch ends: the palette, then the style sheet.
        testing::ScopedApplicationTheme darkTheme(OrvelTheme::dark());
        // The new colour may come only after further events, so the test polls for up to 3 seconds
        // instead of comparing at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return inkOf() == darkInk; }, 3000));
        f.page.screenshot(u"creator_native_document_editor_dark"_s);
    }
    // The inner theme object has gone out of scope and given the application its light theme back;
    // the editor has to follow that change too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inkOf() == lightInk; }, 3000));
}

TEST(CreatorNativeDocumentEditor, FlushRefusesWhileATableDraftWaits)
{
    const DocumentTable table = DocumentTable::blank();
    HostedEditorPage f({ideaTask(12, u"giriş"_s), testing::tableTask(13, u"tablo"_s, table)});
    // Row 1 is the table row, after the plain paragraph.
    const EditorRow row = f.controller().rows()[1];
    const auto source = std::make_shared<const DocumentTable>(*row.table());
    const QString cell = source->rows().front().cells().front().id();
    // Puts an unfinished cell text straight into the session without opening a cell. The document
    // itself is unchanged, yet the draft alone counts as a pending change and holds back the save.
    // The caret at 6 is the end of "taslak".
    f.session->pendingTableDrafts().retain(std::make_shared<const EditorPendingTableDraft>(
        cell, source, row, f.controller().rows(), source->updateCell(cell, {.text = u"taslak"_s}),
        EditorEditingValue{u"taslak"_s, EditorTextSelection::collapsed(6), {}}));
    EXPECT_TRUE(f.editor->hasPendingChanges());
    EXPECT_FALSE(f.editor->flush());
    EXPECT_EQ(f.store.calls, 0);
}

TEST_F(OwningEditorTest, SavesWhenItClosesAndRegistersItsPendingSave)
{
    auto editor = openEditor({testing::ideaTask(12, u"giriş"_s)});
    EXPECT_TRUE(editor->ownsSession());
    EXPECT_TRUE(PendingEditorSaves::instance().isRegistered(editor.get()));
    // With the caret at 5, after "giriş", the replacement inserts and leaves "giriş son".
    editor->session().document().setSelection(EditorTextSelection::collapsed(5));
    editor->session().document().replaceSelection(u" son"_s);

    // Starts as false, so a callback that never ran fails the test as well. The result is read
    // right after the call, so flushAll has to answer before it returns.
    bool flushed = false;
    PendingEditorSaves::instance().flushAll([&](bool saved) { flushed = saved; });
    EXPECT_TRUE(flushed);
    EXPECT_EQ(document.calls, 1);

    editor->session().document().replaceSelection(u"!"_s);
    // Kept only as an address to ask the registry about; the editor is gone by then and the
    // pointer must not be dereferenced.
    const CreatorNativeDocumentEditor *gone = editor.get();
    editor.reset();
    // The second save happened inside the destructor: no events are processed between the reset
    // and this check.
    EXPECT_EQ(document.calls, 2);
    EXPECT_FALSE(PendingEditorSaves::instance().isRegistered(gone));
    EXPECT_EQ(rows(u"local_document_drafts"_s), 0) << "nothing unsaved was left to keep";
}

TEST_F(OwningEditorTest, ClosingWithTableDraftsKeepsThemInTheRecoveryJournal)
{
    const DocumentTable table = DocumentTable::blank();
    auto editor = openEditor({testing::ideaTask(12, u"giriş"_s), testing::tableTask(13, u"tablo"_s, table)});
    EditorDocumentController &controller = editor->session().document();
    const EditorRow row = controller.rows()[1];
    const auto source = std::make_shared<const DocumentTable>(*row.table());
    const QString cell = source->rows().front().cells().front().id();
    // Table drafts are not part of what a save stores, so closing has to put them somewhere else.
    editor->session().pendingTableDrafts().retain(std::make_shared<const EditorPendingTableDraft>(
        cell, source, row, controller.rows(), source->updateCell(cell, {.text = u"kaybolmasın"_s}),
        EditorEditingValue{u"kaybolmasın"_s, EditorTextSelection::collapsed(11), {}}));

    editor.reset();
    ASSERT_EQ(rows(u"local_document_drafts"_s), 1);
    const QString draft = db.query(u"SELECT draft_json FROM local_document_drafts"_s).front().text(u"draft_json"_s);
    EXPECT_TRUE(draft.contains(u"kaybolmasın"_s)) << draft.toStdString();
    // Equal sequences mean that everything staged was also written, although this test never lets
    // the manual delay run out.
    EXPECT_EQ(journal->writtenSequence(), journal->stagedSequence());
}

// Negative values count as zero. Trailing zero parts are dropped, so 3600 gives "1 sa", but a zero
// between hours and seconds is written: 3605 is 1 hour, 0 minutes and 5 seconds, "1 sa 0 dk 5 sn".
// 7322 is 7200 + 120 + 2 and shows all three parts.
TEST(CreatorTaskSecondsText, WritesHoursMinutesAndSeconds)
{
    const std::pair<int, QString> cases[] = {
        {-5, u"0 sn"_s},    {0, u"0 sn"_s},           {59, u"59 sn"_s},         {60, u"1 dk"_s},
        {61, u"1 dk 1 sn"_s}, {3600, u"1 sa"_s},      {3660, u"1 sa 1 dk"_s},   {3605, u"1 sa 0 dk 5 sn"_s},
        {7260, u"2 sa 1 dk"_s}, {7322, u"2 sa 2 dk 2 sn"_s},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(formatCreatorTaskSeconds(seconds), text) << seconds;
}

} // namespace
} // namespace orvel
