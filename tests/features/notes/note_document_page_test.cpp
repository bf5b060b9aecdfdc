/*
 * Drives the note page over a real database through opening, typing, saving, leaving, conflicts,
 * freezing for a transition and restoring history. A test acts through widgets found by object
 * name or through a column's document controller, calls settle() or waitForLoad() so that queued
 * work can run, then compares the page with what the store holds. Where a check comes before
 * settle(), that order is part of the test. HeldNotesStore holds a read back so that the loading
 * state can be seen, and NoteDocumentPageLoadTest hands it to the page through parametersFor().
 */
#include "features/notes/note_document_page.h"

#include "features/notes/note_document_transition_pause.h"
#include "features/shared/document/creator_native_editor_transition_pause.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "editor/session/document_editing_session.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "note_document_page_fixture.h"
#include "qstring_printing.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "services/editor_transition/editor_transition_fakes.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/transition/editor_transition_scope.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using testing::FakeEditor;
using testing::FakeEditorScript;

using testing::NoteDocumentPageTest;

// The note's key: the SHA-256 of [null,"<id>"] behind the prefix; the value wraps the position
// with the note's creation instant.
TEST_F(NoteDocumentPageTest, ClosingKeepsTheActiveColumnAndTheCaretAndReopeningReturnsThere)
{
    const NoteDocument note = threeColumns();
    // Narrow enough for the columns to show as tabs, which tab(1) needs; the width test further
    // down sees tabs at 720 and columns side by side at 1280.
    open(note, 700);
    ASSERT_TRUE(page->session());
    EXPECT_EQ(activeText(), u"Aktif: 1. sütun"_s);
    QTest::mouseClick(tab(1), Qt::LeftButton);
    settle();
    ASSERT_EQ(page->activeColumn(), 1);
    EXPECT_EQ(activeText(), u"Aktif: 2. sütun"_s);
    CreatorNativeDocumentEditor *second = page->paneEditor(1);
    ASSERT_TRUE(second);
    // Offset 3 lies inside "İkinci sütun", at neither end, so a caret that merely fell back to the
    // start or the end of the text would not pass the checks below.
    second->session().document().setSelection(EditorTextSelection::collapsed(3));
    settle();

    // maybePop() answers false although the page is about to leave: the pop is held for the flush,
    // and the page goes by itself while settle() runs the events.
    EXPECT_FALSE(stack->maybePop()) << "the page flushes before it leaves";
    settle();
    ASSERT_TRUE(page.isNull()) << "and leaves once it saved";

    const std::vector<SqlRow> rows = positionRows();
    // Exactly one row: the position belongs to the note, not to each of its three columns. rows[0]
    // is read next, so a wrong count has to stop the test here.
    ASSERT_EQ(rows.size(), 1u);
    const QString key = rows[0].value(u"key"_s).toText();
    const QByteArray digest =
        QCryptographicHash::hash(u"[null,\"%1\"]"_s.arg(note.summary.id()).toUtf8(), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(key, u"notes.editor.position.v1."_s + QString::fromLatin1(digest));
    // The prefix has 25 characters and a SHA-256 in hex has 64, which makes 89.
    EXPECT_EQ(key.size(), 89);
    const Json value = Json::parse(rows[0].value(u"value"_s).toText().toStdString());
    EXPECT_EQ(value["document_created_at_us"].get<qint64>(), note.summary.createdAt().microsecondsSinceEpoch());
    const Json &position = value["position"];
    EXPECT_EQ(position["version"], 1);
    const QString secondId = note.content.columns()[1].id();
    // The active column is stored by its id, not by its index, so the expected value is taken from
    // the note's second column. The same id is the key of that column's entry under "columns".
    EXPECT_EQ(jsonText(position["active_column"].get<std::string>()), secondId);
    ASSERT_TRUE(position["columns"].contains(jsonString(secondId)));
    EXPECT_EQ(position["columns"][jsonString(secondId)]["extent"]["offset"], 3);

    // The earlier page is deleted, so this is a new one: column 1 and caret 3 can only come from
    // the stored row.
    open(note, 700);
    ASSERT_TRUE(page->session());
    EXPECT_EQ(page->activeColumn(), 1);
    EXPECT_EQ(activeText(), u"Aktif: 2. sütun"_s);
    ASSERT_TRUE(page->paneEditor(1));
    EXPECT_EQ(page->paneEditor(1)->session().document().value().selection, EditorTextSelection::collapsed(3));
}

TEST_F(NoteDocumentPageTest, BackNavigationWaitsForTheFlushAndAConflictLeavesWithTheTypingInTheDraft)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    open(note);
    EXPECT_EQ(activeText(), QString()) << "one column shows no active column";
    EditorDocumentController &controller = page->paneEditor(0)->session().document();
    moveCaretToEnd(controller);
    type(controller, u" A"_s);
    EXPECT_FALSE(stack->maybePop());
    EXPECT_FALSE(page.isNull()) << "still on screen while it saves";
    // Read before settle(): the text is in the store by the time maybePop() returns, while the
    // page itself is still there until events are processed.
    EXPECT_EQ(storedContent(note).plainText(), u"Plan A"_s);
    settle();
    EXPECT_TRUE(page.isNull());

    // Changed elsewhere: returning to the foreground re-reads the note and raises the conflict,
    // after which nothing saves; the page leaves once the crash draft holds the typing.
    open(note);
    // The summary is read afresh because note.summary dates from before the page saved "Plan A";
    // the other writer has to save on top of the current revision.
    store.saveContent(binding, store.open(binding, note.summary.id()).summary,
                      columns({{paragraph(u"a1"_s, u"Başka yerde"_s)}}));
    // Emitted by hand, so the test does not depend on the platform really switching applications.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    ASSERT_TRUE(page->session()->hasConflict());
    EXPECT_TRUE(page->paneEditor(0)->findChild<QPushButton *>(u"creator-editor-status-action"_s)->isVisibleTo(page));
    // The caret is not moved first: the draft expected below, "Plan A!", relies on the reopened
    // note putting it back at the end of "Plan A", where the first visit left it.
    type(page->paneEditor(0)->session().document(), u"!"_s);
    EXPECT_FALSE(stack->maybePop());
    settle();
    EXPECT_TRUE(page.isNull()) << "the conflict saves nothing, but the draft holds the typing";
    // Both sides survive: the store keeps the other writer's text and the draft keeps this page's.
    EXPECT_EQ(storedContent(note).plainText(), u"Başka yerde"_s);
    const std::vector<NoteDraftSummary> drafts = recoverableDrafts(note);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(store.readDraft(binding, note.summary.id(), drafts[0].id).content.plainText(), u"Plan A!"_s);
}

// A note past the 1 MiB that the store takes can never be saved as it stands: its column names
// the store's reason and offers no retry, and the window's close barrier lets it go with the
// text kept as the draft the note offers when it opens again. Closed right after the paste, the
// close waits a moment so the notice can be read; once the refusal is on screen, it goes at once.
TEST_F(NoteDocumentPageTest, ANoteTooLargeToSaveSaysWhyAndClosesWithItsTextKeptAsADraft)
{
    const NoteDocument note = createNote(columns({{}}));
    open(note);
    const QString pasted = testing::pastedNoteLines(10102);
    page->paneEditor(0)->session().document().replaceSelectionWithClipboardText(pasted, false);
    // Empty means that the barrier has not answered yet, which is different from an answer of
    // false. closeWindow clears it first, so the second close cannot pass on the answer of the
    // first.
    std::optional<bool> closes;
    const auto closeWindow = [&closes] {
        closes.reset();
        PendingEditorSaves::instance().flushAll([&closes](bool saved) { closes = saved; });
    };
    // Asked before any event has run since the paste, so the refusal is not on screen yet. This is
    // the case in which the close has to wait for the notice.
    closeWindow();
    settle();
    EXPECT_EQ(status(), u"Not kaydedilemiyor: Not verisi geçersiz, desteklenmiyor veya Sync boyut sınırını aşıyor. "
                        "Yazdıklarınız kurtarma taslağında korunuyor."_s);
    EXPECT_FALSE(page->paneEditor(0)->findChild<QPushButton *>(u"creator-editor-status-action"_s)->isVisibleTo(page))
        << "no retry is offered that cannot pass";
    EXPECT_EQ(errorLine(), u"Not kaydedilemedi; yazdıklarınız kurtarma taslağı olarak saklandı. Notu yeniden açınca "
                           "\"Kurtarma taslakları var · İncele\" ile bulabilirsiniz."_s);
    EXPECT_FALSE(closes.has_value()) << "the notice stays a moment";
    // Moves the test's own delay on, so the two seconds pass without real waiting; the answer is
    // there as soon as advance() returns.
    delay.advance(2000ms);
    EXPECT_EQ(closes, true);
    screenshot(u"note_document_page_too_large"_s);

    closeWindow();
    // Neither settle() nor an advance comes before this check, so the second close has to answer
    // within the flushAll() call itself.
    EXPECT_EQ(closes, true) << "the refusal was on screen before this close";
    // Revision 1 is the one createNote() made: no save of the pasted text got through.
    EXPECT_EQ(storedRevision(note), 1);
    const std::vector<NoteDraftSummary> drafts = recoverableDrafts(note);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(store.readDraft(binding, note.summary.id(), drafts[0].id).content.plainText(), pasted);

    EXPECT_FALSE(stack->maybePop());
    settle();
    ASSERT_TRUE(page.isNull()) << "back navigation goes as well";
    open(note);
    ASSERT_TRUE(draftOffer());
    EXPECT_TRUE(draftOffer()->isVisibleTo(page)) << "the note offers its draft";
    // The reopened page holds the stored text, which has nothing unsaved; the pasted lines are
    // only in the draft and are not put back without being asked for.
    EXPECT_EQ(status(), u"Kaydedildi"_s);
}

// Every keystroke tells the page; rebuilding for it must leave the caret where it is.
TEST_F(NoteDocumentPageTest, TypingKeepsTheFocusInItsColumn)
{
    const NoteDocument note = threeColumns();
    open(note);
    QWidget *surface = page->paneEditor(1)->findChild<QWidget *>(u"creator-editor-surface"_s);
    ASSERT_TRUE(surface);
    // A widget gets keyboard focus only in an active window. The ASSERT on hasFocus() below stops
    // the test if activation did not work, since the rest would then prove nothing.
    window.activateWindow();
    surface->setFocus();
    settle();
    ASSERT_TRUE(surface->hasFocus());
    QTest::keyClicks(surface, u"abc"_s);
    settle();
    // keyClicks() sends the keys straight to surface, so the text would arrive even after the
    // focus had moved; the focus needs this check of its own.
    EXPECT_TRUE(surface->hasFocus());
    // Only contains() is asked for, because the caret was not placed and the letters may land
    // anywhere in the column's text.
    EXPECT_TRUE(page->paneEditor(1)->session().document().value().text.contains(u"abc"_s));
}

TEST_F(NoteDocumentPageTest, ANoteThatCannotOpenShowsTheErrorAndARetry)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    // A trashed note is the reason the open fails. The returned document is kept because taking
    // the note out of the trash below needs the summary as it stands after this change.
    const NoteDocument trashed = store.setTrashed(binding, note.summary, true);
    open(note);
    EXPECT_EQ(page->session(), nullptr);
    // The label is looked up once and asked again after the retry, so the page must keep the same
    // label through a reload rather than build a new one.
    auto *error = page->findChild<QLabel *>(u"note-document-error"_s);
    EXPECT_TRUE(error->isVisibleTo(page));
    EXPECT_EQ(error->text(), u"Not açılamadı. Hesap ve kayıt durumunu kontrol edip yeniden deneyin."_s);
    auto *retry = page->findChild<QPushButton *>(u"note-document-retry"_s);
    ASSERT_TRUE(retry->isVisibleTo(page));

    store.setTrashed(binding, trashed.summary, false);
    QTest::mouseClick(retry, Qt::LeftButton);
    // The retry starts another read away from the window's thread, so settle() alone might look
    // too early.
    waitForLoad();
    EXPECT_NE(page->session(), nullptr);
    EXPECT_FALSE(error->isVisibleTo(page));
}

// The store of a real file that holds each read of a note until it is released and tells on
// which thread it ran.
class HeldNotesStore : public SqliteNotesStore {
public:
    using SqliteNotesStore::SqliteNotesStore;
    // Runs on whichever thread the page reads from. It notes the thread first, waits for a permit,
    // then does the real read.
    NoteDocument open(const NotesStoreSession &binding, const QString &noteId) override
    {
        readOn = QThread::currentThread();
        // Bounded: a read on the window's thread would otherwise wait for ever.
        released.tryAcquire(1, 3000);
        // The result of tryAcquire() is not looked at: the same read follows whether the permit
        // came or the 3 s ran out.
        return SqliteNotesStore::open(binding, noteId);
    }
    // Starts without permits, and each release() lets one read through; a second read needs a
    // release of its own or waits out its 3 s.
    QSemaphore released;
    // Atomic because the reading thread writes it and the test's thread reads it; null until the
    // first read begins.
    std::atomic<QThread *> readOn = nullptr;
};

// Runs the page on a HeldNotesStore over the same database, so notes created through the ordinary
// store can be read through the held one.
class NoteDocumentPageLoadTest : public NoteDocumentPageTest {
protected:
    NoteDocumentPageParameters parametersFor(const NoteDocument &note) const override
    {
        NoteDocumentPageParameters parameters = NoteDocumentPageTest::parametersFor(note);
        // Store and binding are replaced together: heldBinding was made by heldStore.bind(), while
        // the base's binding goes with the other store.
        parameters.store = held;
        parameters.binding = heldBinding;
        return parameters;
    }
    // Declared before heldBinding and held, whose initialisers both use it.
    HeldNotesStore heldStore{db.database(), clock};
    NotesStoreSession heldBinding = heldStore.bind();
    std::shared_ptr<NotesStorePort> held{std::shared_ptr<void>(), &heldStore};
};

// The note is read off the window's thread: the page shows its progress until the read arrives.
TEST_F(NoteDocumentPageLoadTest, TheNoteIsReadOffTheWindowsThreadWhileTheProgressShows)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    // Pushed by hand instead of through open(), which waits for the load to end: the read would
    // sit out its 3 s there and the progress could no longer be seen.
    stack->push(std::make_shared<WorkspaceRoute>(
        [this, note]() -> QWidget * { return page = new NoteDocumentPage(parametersFor(note), options()); }));
    window.resize(1200, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_TRUE(page);
    // Events have been processed by now, yet the page is still loading, because no permit has been
    // released for its read.
    EXPECT_TRUE(page->isLoading());
    EXPECT_EQ(page->session(), nullptr);
    EXPECT_TRUE(page->findChild<QWidget *>(u"note-document-progress"_s)->isVisibleTo(page));
    heldStore.released.release();
    waitForLoad();
    ASSERT_NE(page->session(), nullptr);
    EXPECT_EQ(page->session()->storedDocument().summary.id(), note.summary.id());
    // The test body runs on the window's thread, so a different thread here shows that the read
    // did not block the window.
    EXPECT_NE(heldStore.readOn.load(), QThread::currentThread());
    EXPECT_FALSE(page->findChild<QWidget *>(u"note-document-progress"_s)->isVisibleTo(page));
}

TEST_F(NoteDocumentPageTest, LeavingTheForegroundSavesAndWritesThePosition)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    open(note);
    EditorDocumentController &controller = page->paneEditor(0)->session().document();
    moveCaretToEnd(controller);
    type(controller, u"lı"_s);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // No settle() stands between the signal and these checks: the save and the position row have
    // to be written while the signal is being handled, before the application can be suspended.
    EXPECT_EQ(storedContent(note).plainText(), u"Planlı"_s);
    EXPECT_EQ(positionRows().size(), 1u);
}

// The first note's text becomes its recovery draft; the page then shows the second note.
TEST_F(NoteDocumentPageTest, RetargetingKeepsTheFirstNotesUnsavedTextAsADraft)
{
    const NoteDocument first = createNote(columns({{paragraph(u"a1"_s, u"İlk"_s)}}));
    const NoteDocument second = createNote(columns({{paragraph(u"b1"_s, u"İkinci"_s)}}));
    open(first);
    EditorDocumentController &controller = page->paneEditor(0)->session().document();
    moveCaretToEnd(controller);
    type(controller, u" taslak"_s);
    // The same page object is given another note while the first still has unsaved typing; nothing
    // is popped, so the flush on leaving plays no part.
    page->setParameters(parametersFor(second));
    waitForLoad();

    ASSERT_TRUE(page->session());
    EXPECT_EQ(page->session()->storedDocument().summary.id(), second.summary.id());
    EXPECT_EQ(storedContent(first).plainText(), u"İlk"_s) << "not saved into the first note";
    const std::vector<NoteDraftSummary> drafts = recoverableDrafts(first);
    // The store still says "İlk" and the one draft says "İlk taslak": the typing is kept, but
    // under the first note and not as a save.
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(store.readDraft(binding, first.summary.id(), drafts[0].id).content.plainText(), u"İlk taslak"_s);
}

TEST_F(NoteDocumentPageTest, ALoadWaitsUntilTheTransitionLetsEditorsIn)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    // With no scripted answer to paused, this editor leaves the transition waiting until the test
    // completes pausedAnswer itself.
    auto held = std::make_shared<FakeEditor>(u"held"_s, FakeEditorScript{.paused = std::nullopt});
    coordinator->registerParticipant(held);
    // All four callbacks are ready at once, so held's answer is what keeps the transition open.
    // The binding is the same on each call, so nothing has to be rebound at the end.
    const auto transition = coordinator->run<int>(
        [](EditorTransitionCommitContext) { return UiFuture<int>::ready(1); },
        [] { return UiFuture<EditorTransitionBinding>::ready(EditorTransitionBinding(u"d"_s, {}, {}, 0)); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    // open() gets past its waitForLoad() although no note came: a page that waits for the
    // transition does not count as loading. The missing session is therefore what shows the wait.
    open(note);
    EXPECT_EQ(page->session(), nullptr) << "no note opens while editors are frozen";
    // Lets the transition finish; the page then starts its load without being asked again.
    held->last->pausedAnswer.complete(true);
    settle();
    waitForLoad();
    ASSERT_TRUE(transition.isDone());
    EXPECT_NE(page->session(), nullptr);
    coordinator->unregisterParticipant(held);
}

TEST_F(NoteDocumentPageTest, AFrozenPageHandsOutOnePauseAndResumingReleasesEachLeaseOnce)
{
    const NoteDocument note = threeColumns();
    open(note);
    const std::shared_ptr<EditorTransitionPause> pause = page->freeze();
    EXPECT_EQ(page->freeze(), pause) << "freezing twice without a change";
    EXPECT_TRUE(page->isFrozen());
    // Taken while frozen and used again after resume(), so the same controllers are seen first
    // suspended and then released.
    const auto controllers = page->session()->openedControllers();
    ASSERT_EQ(controllers.size(), 3u);
    for (const auto &[id, controller] : controllers)
        EXPECT_TRUE(controller->inputSuspended());
    EXPECT_TRUE(pause->paused().get());
    EXPECT_TRUE(pause->isCurrent());
    EXPECT_TRUE(page->findChild<QWidget *>(u"note-document-columns"_s)->isEnabled() == false);

    EXPECT_TRUE(pause->resume());
    // A repeated resume() answers true again, and the controllers below are simply free: the
    // second call must not release a lease twice.
    EXPECT_TRUE(pause->resume());
    // Once resumed, the pause can no longer retire the page, which is back in use.
    EXPECT_FALSE(pause->retire()) << "resumed is final";
    for (const auto &[id, controller] : controllers)
        EXPECT_FALSE(controller->inputSuspended());
    EXPECT_FALSE(page->isFrozen());
    type(page->paneEditor(0)->session().document(), u"x"_s);
    EXPECT_TRUE(page->session()->hasUnsavedChanges()) << "typing works again";
}

TEST_F(NoteDocumentPageTest, ASecondSuspensionMakesThePauseStale)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    open(note);
    EditorDocumentController &controller = page->paneEditor(0)->session().document();
    const std::shared_ptr<EditorTransitionPause> pause = page->freeze();
    ASSERT_TRUE(pause->paused().get());
    // A second lease on a controller the page has already suspended. The pause compares the input
    // generation with the one it froze on, so it stops being current and refuses its checkpoint.
    const std::shared_ptr<EditorInputLease> second = controller.suspendInput();
    EXPECT_FALSE(pause->isCurrent());
    EXPECT_FALSE(pause->canResume());
    EXPECT_FALSE(pause->checkpoint().get());
    second->release();
    // Releasing the second lease does not bring the old generation back, so the pause stays
    // unusable.
    EXPECT_FALSE(pause->canResume()) << "the input generation moved on";
}

// A controller someone else holds: the page cannot be frozen cleanly, and says so without
// freezing anything.
TEST_F(NoteDocumentPageTest, AHeldControllerGivesTheBlockedPause)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    open(note);
    // Taken before freeze(), unlike in the test above: there a good pause goes stale, here the
    // page cannot make one at all.
    const std::shared_ptr<EditorInputLease> foreign = page->paneEditor(0)->session().document().suspendInput();
    const std::shared_ptr<EditorTransitionPause> blocked = page->freeze();
    ASSERT_TRUE(std::dynamic_pointer_cast<BlockedEditorTransitionPause>(blocked));
    EXPECT_FALSE(page->isFrozen());
    // paused() still answers true, so a caller learns of the block from checkpoint() and
    // isCurrent(). resume() succeeds because nothing was frozen, and retire() is refused.
    EXPECT_TRUE(blocked->paused().get());
    EXPECT_FALSE(blocked->checkpoint().get());
    EXPECT_FALSE(blocked->isCurrent());
    EXPECT_TRUE(blocked->resume());
    EXPECT_FALSE(blocked->retire());
    foreign->release();
}

// A transition whose binding changed retires the page: it keeps only a progress circle until
// its host replaces it, and the note's text is checkpointed first.
TEST_F(NoteDocumentPageTest, ARebindRetiresThePageAfterItsTextIsCheckpointed)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    open(note);
    EditorDocumentController &controller = page->paneEditor(0)->session().document();
    moveCaretToEnd(controller);
    type(controller, u" B"_s);
    // The operation replaces the binding the editors were frozen on.
    qint64 generation = 0;
    // The operation raises generation from 0 to 1, and the second callback captures it by
    // reference, so the binding read afterwards differs from the one the editors were frozen on.
    // That difference brings about the rebind; with an unchanged generation the page would not be
    // retired.
    const auto transition = coordinator->run<int>(
        [&generation](EditorTransitionCommitContext context) {
            // Marked before generation changes, so the coordinator knows of the mutation before it
            // takes effect.
            context.markMutationDispatched();
            generation = 1;
            return UiFuture<int>::ready(1);
        },
        [&generation] {
            return UiFuture<EditorTransitionBinding>::ready(EditorTransitionBinding(u"d"_s, {}, {}, generation));
        },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    settle();
    ASSERT_TRUE(transition.isDone());
    EXPECT_EQ(transition.get().status, EditorTransitionStatus::completed);
    // One changed binding moves the epoch by one.
    EXPECT_EQ(coordinator->rebindEpoch(), 1);
    EXPECT_TRUE(page->isRetired());
    EXPECT_TRUE(page->findChild<QWidget *>(u"note-document-progress"_s)->isVisibleTo(page));
    EXPECT_FALSE(stack->maybePop()) << "a retired page refuses every pop";
    // " B" was typed but not saved by the test, and the page was not left, so "Plan B" can only
    // have reached the store through the transition's checkpoint.
    EXPECT_EQ(storedContent(note).plainText(), u"Plan B"_s);
}

TEST_F(NoteDocumentPageTest, ThreeColumnsWideAndNarrow)
{
    const NoteDocument note = threeColumns();
    open(note, 1280);
    EXPECT_EQ(columnsView()->arrangement(), CreatorColumnsArrangement::sideBySide);
    screenshot(u"note_document_page_three_columns_wide"_s);
    // The open page is resized and not opened again, so the columns must rearrange themselves
    // between 1280 and 720.
    window.resize(720, 640);
    settle();
    EXPECT_EQ(columnsView()->arrangement(), CreatorColumnsArrangement::tabs);
    screenshot(u"note_document_page_three_columns_narrow"_s);
}

// Opened over a stack already on screen, the note offers "←" from its first frame, before any
// keystroke; "Belgede bul" says what it searches.
TEST_F(NoteDocumentPageTest, TheBackButtonShowsFromTheStartAndFindSaysWhatItSearches)
{
    // Shown before open(), which then skips its own resize and show: the page arrives on a stack
    // that is already visible.
    window.resize(1200, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    open(createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}})));
    EXPECT_TRUE(page->findChild<QPushButton *>(u"note-document-back"_s)->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QPushButton *>(u"note-document-overview"_s)->toolTip(),
              u"Tüm sütunlarda arama, başlıklar ve sayım"_s);
}

// "Sürüm geçmişi" lists the saves newest first; restoring one puts its text back and keeps the
// text it replaces as a revision of its own.
TEST_F(NoteDocumentPageTest, HistoryRestoresAPickedRevisionAndKeepsWhatItReplaced)
{
    // createNote() makes revision 1 and the three saves make 2, 3 and 4. Each save returns the
    // summary the next one needs, hence the reassignment of note.
    NoteDocument note = createNote(columns({{paragraph(u"p1"_s, u"İlk metin"_s)}}));
    for (const QString &text : {u"İkinci"_s, u"Üçüncü"_s, u"Dördüncü"_s})
        note = store.saveContent(binding, note.summary, columns({{paragraph(u"p1"_s, text)}}));
    open(note);
    page->findChild<QPushButton *>(u"note-document-history"_s)->click();
    settle();
    auto *picker = window.findChild<NotesHistoryPicker *>(u"notes-history-picker"_s);
    ASSERT_TRUE(picker);
    auto *list = picker->findChild<QListWidget *>(u"notes-history-list"_s);
    // Keeps the first line of the rows that begin with "Sürüm " and passes over other rows. The
    // current text, revision 4, is not among them, so three remain.
    QStringList revisions;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(u"Sürüm "_s))
            revisions.push_back(list->item(i)->text().section(u'\n', 0, 0));
    EXPECT_EQ(revisions, (QStringList{u"Sürüm 3"_s, u"Sürüm 2"_s, u"Sürüm 1"_s}));
    // The line break in the search text ends the number, so "Sürüm 10" would not match. The signal
    // is emitted directly, in place of a mouse click on the row.
    list->itemClicked(list->findItems(u"Sürüm 1\n"_s, Qt::MatchStartsWith).value(0));
    settle();
    // Starts as null and takes a visible dialog only, because a closed one may still be a child of
    // the window.
    QDialog *preview = nullptr;
    for (QDialog *shown : window.findChildren<QDialog *>(u"note-history-preview"_s))
        if (shown->isVisible())
            preview = shown;
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->findChild<QPlainTextEdit *>(u"note-history-preview-text"_s)->toPlainText(), u"İlk metin"_s);
    EXPECT_TRUE(testing::saveScreenshotWith(window, *preview, u"note_history_preview"_s));
    // The preview was looked up as a plain QDialog, but confirmButton() belongs to AlertDialog.
    // The cast is unchecked, so the dialog with this key must stay an AlertDialog.
    static_cast<AlertDialog *>(preview)->confirmButton()->click();
    settle();
    EXPECT_EQ(storedContent(note).plainText(), u"İlk metin"_s);
    // Restoring "İlk metin" replaces "Dördüncü", which must be kept exactly once for this note
    // under its own reason.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM local_note_revisions WHERE document_id = ? AND reason = 'beforeHistoryRestore'"_s,
                       {note.summary.id()}),
              1);
    ASSERT_TRUE(page->session());
    // The open page has to show the restored text too; the test does not open the note again.
    EXPECT_EQ(page->session()->storedDocument().content.plainText(), u"İlk metin"_s);
}

} // namespace
} // namespace orvel
