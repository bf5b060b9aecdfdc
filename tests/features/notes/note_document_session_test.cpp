/*
 * Follows a note's text from the keystroke to the stored note. Typing is staged and written as a
 * draft, and a save against the known revision follows after 550 ms of quiet. Conflicts, refusals,
 * database errors, open compositions and closing each decide whether the text reaches the note or
 * stays in the draft. The tests drive the timers by advancing the delay and read drafts and notes
 * back from the database; where another writer is needed, a second store works on the same file.
 */
#include "editor/session/document_session_status.h"
#include "features/notes/note_session_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvel::testing::errorMessageOf;

namespace orvel {
namespace {

class NoteDocumentSessionTest : public testing::NoteSessionTest {
protected:
    // The note starts at revision 1 with one column and no blocks; the session below opens it, so
    // it has to be created first.
    NoteDocument note = createNote(columns({{}}));
    std::unique_ptr<NoteDocumentSession> session = openSession(note);
};

// A conflict is reported with this text whether it came from a received version or from a refused
// save.
const QString kConflictText = u"Not başka bir yerde değişti. Yazdıklarınız korunuyor; sürümleri inceleyin."_s;
const QString kTooLargeText = u"Not kaydedilemiyor: Not verisi geçersiz, desteklenmiyor veya Sync boyut sınırını "
                              "aşıyor. Yazdıklarınız kurtarma taslağında korunuyor."_s;

TEST_F(NoteDocumentSessionTest, TypingIsStagedAsADraftFirstAndSavedAgainstItsRevisionAfterQuiet)
{
    type(session->columnAt(0).controller(), u"Merhaba"_s);
    // 200 ms is enough for the draft but short of the 550 ms the save waits for.
    delay.advance(200ms);
    auto drafts = draftRows();
    ASSERT_EQ(drafts.size(), 1u);
    // A null acknowledged_at marks a draft whose text the stored note doesn't have yet; the save
    // fills it in on the same row.
    EXPECT_TRUE(drafts[0].value(u"acknowledged_at"_s).isNull());
    EXPECT_TRUE(drafts[0].text(u"content_json"_s).contains(u"Merhaba"_s));
    EXPECT_EQ(storedRevision(note), 1);
    EXPECT_TRUE(session->hasUnsavedChanges());

    // Together with the 200 ms above, 600 ms have now passed since the typing, which is past the
    // quiet period.
    delay.advance(400ms);
    EXPECT_EQ(storedRevision(note), 2);
    const TextDocumentContent saved = storedContent(note);
    ASSERT_EQ(saved.columns()[0].blocks().size(), 1);
    EXPECT_EQ(saved.columns()[0].blocks()[0].text(), u"Merhaba"_s);
    drafts = draftRows();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_FALSE(drafts[0].value(u"acknowledged_at"_s).isNull());
    // The save also keeps one history entry, which names revision 1, the version the edit
    // replaced, as its source.
    const auto revisions = db.query(u"SELECT reason, source_revision FROM local_note_revisions WHERE document_id = ?"_s,
                                    {note.summary.id()});
    ASSERT_EQ(revisions.size(), 1u);
    EXPECT_EQ(revisions[0].text(u"reason"_s), u"beforeEdit"_s);
    EXPECT_EQ(revisions[0].value(u"source_revision"_s).toInteger(), 1);
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_EQ(session->storedDocument().summary.revision(), 2);
}

TEST_F(NoteDocumentSessionTest, EveryChangePostponesTheSaveWhileCaretMovesNeitherDirtyNorStage)
{
    EditorDocumentController &controller = session->columnAt(0).controller();
    // The four rounds take 1600 ms, but no more than 400 ms ever pass after a keystroke, so the
    // save never comes due.
    for (int i = 0; i < 4; ++i) {
        type(controller, u"a"_s);
        delay.advance(400ms);
    }
    EXPECT_EQ(storedRevision(note), 1) << "each keystroke restarts the 550 ms";
    const qint64 staged = session->draftJournal().stagedSequence();
    controller.setSelection(EditorTextSelection::collapsed(1));
    EXPECT_EQ(session->draftJournal().stagedSequence(), staged);
    // 800 ms after the last keystroke but only 400 ms after the caret move. The next 200 ms bring
    // that to 600 ms, and the save runs.
    delay.advance(400ms);
    EXPECT_EQ(storedRevision(note), 1) << "the caret move postponed the save as well";
    delay.advance(200ms);
    EXPECT_EQ(storedRevision(note), 2);
    EXPECT_EQ(storedContent(note).columns()[0].blocks()[0].text(), u"aaaa"_s);

    controller.setSelection(EditorTextSelection::collapsed(2));
    delay.advance(1000ms);
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_EQ(storedRevision(note), 2) << "a caret move alone saves nothing";
}

TEST_F(NoteDocumentSessionTest, ANewerRevisionFromAnotherBindingIsAFinalConflictThatKeepsWritingDrafts)
{
    EditorDocumentController &controller = session->columnAt(0).controller();
    type(controller, u"Benim"_s);
    // The session saves first, so it knows revision 2 when the other writer stores a newer one on
    // top.
    delay.advance(600ms);
    ASSERT_EQ(storedRevision(note), 2);

    SqliteNotesStore elsewhere(db.database(), clock);
    const NotesStoreSession otherBinding = elsewhere.bind();
    const NoteDocument theirs = elsewhere.saveContent(otherBinding, session->storedDocument().summary,
                                                      columns({{paragraph(u"x1"_s, u"Onların"_s)}}));
    // The session learns of the other version from this call; writing it to the database alone
    // tells the session nothing.
    session->receive(elsewhere.open(otherBinding, note.summary.id()));
    EXPECT_TRUE(session->hasConflict());
    EXPECT_EQ(session->errorMessage(), kConflictText);

    moveCaretToEnd(controller);
    type(controller, u" metnim"_s);
    delay.advance(2000ms);
    EXPECT_EQ(storedRevision(note), theirs.summary.revision()) << "the conflict stops saving";
    EXPECT_FALSE(session->flush());
    EXPECT_EQ(storedRevision(note), theirs.summary.revision());
    const auto drafts = draftRows();
    // Text typed after the conflict goes on updating the same draft row, which stays
    // unacknowledged because none of it can be saved.
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_TRUE(drafts[0].text(u"content_json"_s).contains(u"Benim metnim"_s));
    EXPECT_TRUE(drafts[0].value(u"acknowledged_at"_s).isNull());
    EXPECT_EQ(session->errorMessage(), kConflictText);
}

TEST_F(NoteDocumentSessionTest, ASaveRefusedBecauseTheRevisionMovedOnTurnsIntoTheConflict)
{
    EditorDocumentController &controller = session->columnAt(0).controller();
    SqliteNotesStore elsewhere(db.database(), clock);
    // The session is not told of this write. It still holds revision 1, so its next save is
    // refused and it finds the conflict that way.
    elsewhere.saveContent(elsewhere.bind(), note.summary, columns({{paragraph(u"x1"_s, u"Onların"_s)}}));

    type(controller, u"Benim"_s);
    EXPECT_FALSE(session->flush());
    EXPECT_TRUE(session->hasConflict());
    EXPECT_EQ(session->errorMessage(), kConflictText);
    // The other writer's text stands in the note, and the session's own text survives in the
    // draft.
    EXPECT_EQ(storedContent(note).columns()[0].blocks()[0].text(), u"Onların"_s);
    EXPECT_TRUE(draftRows().at(0).text(u"content_json"_s).contains(u"Benim"_s));
}

TEST_F(NoteDocumentSessionTest, WhatHappensWhileASaveIsInFlightIsDecidedByItsAnswer)
{
    EditorDocumentController &controller = session->columnAt(0).controller();
    SqliteNotesStore elsewhere(db.database(), clock);
    bool acted = false;
    session->addListener([&] {
        // std::exchange lets the body run once, at the first notification during a save. While no
        // save is running the left side is true, so acted is left untouched.
        if (!session->isSaving() || std::exchange(acted, true))
            return;
        // The user types on, and the page hands in the note as this very save will store it.
        type(controller, u"!"_s);
        // The save under way has not reached the database yet, so this reads revision 1, and
        // adding 1 gives the 2 that the save is about to store.
        NoteDocument reread = elsewhere.open(elsewhere.bind(), note.summary.id());
        session->receive(NoteDocument{NoteSummary(NoteSummaryFields{.id = reread.summary.id(),
                                                                    .title = reread.summary.title(),
                                                                    .revision = reread.summary.revision() + 1,
                                                                    .createdAt = reread.summary.createdAt(),
                                                                    .updatedAt = reread.summary.updatedAt()}),
                                      reread.content});
    });
    type(controller, u"Selam"_s);
    EXPECT_TRUE(session->flush());
    EXPECT_TRUE(acted);
    EXPECT_FALSE(session->hasConflict()) << "the session's own save raised the revision";
    EXPECT_EQ(storedContent(note).columns()[0].blocks()[0].text(), u"Selam!"_s) << "saved again in the same run";
    // The save in flight stores "Selam" as revision 2, and the flush then saves "Selam!" as
    // revision 3 before it returns.
    EXPECT_EQ(storedRevision(note), 3);
    EXPECT_FALSE(session->hasUnsavedChanges());
}

// The store refuses a note past its sync payload's 1 MiB every time: the session says so with the
// store's reason, keeps the text in the crash draft, and sends the same text no more; the next
// change that fits saves.
TEST_F(NoteDocumentSessionTest, ANoteTooLargeToSaveSaysWhyKeepsItsDraftAndTriesAgainOnlyOnceItChanged)
{
    EditorDocumentController &controller = session->columnAt(0).controller();
    int saves = 0;
    // Counts the starts of saves, not notifications: a run of false, true, true, false adds one,
    // at the first true.
    session->addListener([&, saving = false]() mutable {
        saves += session->isSaving() && !saving;
        saving = session->isSaving();
    });
    const QString pasted = testing::pastedNoteLines(10102);
    controller.replaceSelectionWithClipboardText(pasted, false);
    delay.advance(600ms);
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(session->errorMessage(), kTooLargeText);
    EXPECT_EQ(documentSessionStatusText(session->paneAt(0)), kTooLargeText) << "the column tells why";
    EXPECT_EQ(storedRevision(note), 1);
    const auto drafts = recoverableDrafts(note);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(store.readDraft(binding, note.summary.id(), drafts[0].id).content.plainText(), pasted);

    // Both ways to flush report failure for the refused text, and the count below shows that
    // neither starts another save.
    EXPECT_FALSE(session->flush());
    EXPECT_FALSE(session->paneAt(0).flush());
    delay.advance(2000ms);
    EXPECT_EQ(saves, 1) << "the same text is refused again, so it is not sent again";
    EXPECT_EQ(session->errorMessage(), kTooLargeText);
    EXPECT_TRUE(session->hasUnsavedChanges());

    // Replacing the whole text changes what would be sent, so the error is cleared at once, before
    // any save has been tried.
    controller.setSelection(EditorTextSelection::range(0, int(controller.value().text.size())));
    controller.replaceSelection(u"Kısa not"_s);
    EXPECT_EQ(session->errorMessage(), std::nullopt) << "the changed text may save";
    delay.advance(600ms);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(storedContent(note).plainText(), u"Kısa not"_s);
    EXPECT_EQ(documentSessionStatusText(session->paneAt(0)), u"Kaydedildi"_s);
    EXPECT_TRUE(recoverableDrafts(note).empty());
}

// A save the database fails may pass on the next try: the line says it failed and the same text
// is sent again, and saved once the database takes it.
TEST_F(NoteDocumentSessionTest, ASaveTheDatabaseFailedSavesTheSameTextOnTheNextTry)
{
    // The trigger aborts every update of note_documents but leaves the draft table alone, so the
    // save fails while the draft is still written.
    db.execute(u"CREATE TRIGGER refuse_note_saves BEFORE UPDATE ON note_documents "
               "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"_s);
    EditorDocumentController &controller = session->columnAt(0).controller();
    type(controller, u"Merhaba"_s);
    EXPECT_FALSE(session->flush());
    EXPECT_EQ(session->errorMessage(), u"Not kaydedilemedi. Metniniz korunuyor; yeniden deneyin."_s);
    // The column shows a general failure text here, unlike the oversized note, where it repeats
    // the exact reason.
    EXPECT_EQ(documentSessionStatusText(session->paneAt(0)), u"Kaydedilemedi · yazdıklarınız korunuyor"_s);
    EXPECT_EQ(store.readDraft(binding, note.summary.id(), recoverableDrafts(note).at(0).id).content.plainText(),
              u"Merhaba"_s);

    db.execute(u"DROP TRIGGER refuse_note_saves"_s);
    // No edit comes in between: after a database error the same text is sent again, which a note
    // refused for its size has to earn by changing.
    EXPECT_TRUE(session->paneAt(0).flush());
    EXPECT_EQ(storedContent(note).plainText(), u"Merhaba"_s);
    EXPECT_EQ(session->errorMessage(), std::nullopt);
}

TEST_F(NoteDocumentSessionTest, ReceivingDecidesByRevisionAndRefusesAnotherNote)
{
    session->receive(store.open(binding, note.summary.id()));
    EXPECT_FALSE(session->hasConflict()) << "the same revision is no news";
    const NoteDocument other = createNote(columns({{}}));
    // The other note has the same revision, so it is refused for its identity before revisions
    // could matter.
    EXPECT_EQ(errorMessageOf<StateError>([&] { session->receive(other); }), u"Not hedefi değişti."_s);
}

TEST_F(NoteDocumentSessionTest, WithACompositionOpenFlushWritesTheDraftOnlyWhileThePaneSaves)
{
    EditorDocumentController &controller = session->columnAt(0).controller();
    // The composing range 0 to 4 covers all of "Merh", so the whole text is still being composed.
    controller.applyEditingValue(
        EditorEditingValue{.text = u"Merh"_s, .selection = EditorTextSelection::collapsed(4), .composing = {0, 4}});
    ASSERT_TRUE(session->isComposing());
    delay.advance(1000ms);
    EXPECT_EQ(storedRevision(note), 1) << "no autosave while composing";

    // The session's flush secures the text in the draft but returns false, because the note
    // doesn't have it yet.
    EXPECT_FALSE(session->flush());
    const auto drafts = draftRows();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_TRUE(drafts[0].text(u"content_json"_s).contains(u"Merh"_s));
    EXPECT_EQ(storedRevision(note), 1);

    // The pane's flush does save the composed text, so the two calls are not interchangeable while
    // a composition is open.
    EXPECT_TRUE(session->paneAt(0).flush());
    EXPECT_EQ(storedRevision(note), 2);
    EXPECT_EQ(storedContent(note).columns()[0].blocks()[0].text(), u"Merh"_s);
}

TEST_F(NoteDocumentSessionTest, FinishingTheCompositionCommitsItAndArmsTheSave)
{
    EditorDocumentController &controller = session->columnAt(0).controller();
    controller.applyEditingValue(
        EditorEditingValue{.text = u"Çay"_s, .selection = EditorTextSelection::collapsed(3), .composing = {0, 3}});
    // The argument is the column's index. Nothing is typed afterwards, so the save below is armed
    // by finishing the composition.
    session->finishComposing(0);
    EXPECT_FALSE(session->isComposing());
    delay.advance(600ms);
    EXPECT_EQ(storedContent(note).columns()[0].blocks()[0].text(), u"Çay"_s);
}

TEST_F(NoteDocumentSessionTest, AnUntouchedNoteLeavesNothingToRecover)
{
    // Opening, a recovery pause that writes a draft, and closing: the draft is the saved note.
    session->columnAt(0);
    session->pauseForRecovery();
    EXPECT_EQ(session->errorMessage(), std::nullopt);
    EXPECT_EQ(draftRows().size(), 1u);
    session->resumeAfterCancelledRecovery();
    // The pause left a draft row, but its content equals the stored note, so after closing it is
    // no longer offered for recovery.
    session->dispose();
    EXPECT_TRUE(recoverableDrafts(note).empty());

    // Typing and taking it back before the save: the last draft again equals the note.
    const NoteDocument written = createNote(columns({{paragraph(u"w1"_s, u"Merhaba"_s)}}));
    auto second = openSession(written);
    EditorDocumentController &controller = second->columnAt(0).controller();
    moveCaretToEnd(controller);
    type(controller, u"ab"_s);
    // Two deletions take back "ab", so the text equals the stored note again although the session
    // has been edited.
    controller.deleteBackward();
    controller.deleteBackward();
    delay.advance(200ms);
    ASSERT_EQ(recoverableDrafts(written).size(), 1u) << "the typed state was written on the way";
    second->dispose();
    EXPECT_TRUE(recoverableDrafts(written).empty());
    EXPECT_EQ(storedRevision(written), 1);
}

TEST_F(NoteDocumentSessionTest, ClosingWithUnsavedTextLeavesItInTheDraftAndTheNoteAtItsLastSave)
{
    type(session->columnAt(0).controller(), u"Yarım"_s);
    // No time passes after the typing, so it is closing that writes the draft; it does not save
    // the note.
    session->dispose();
    // On a closed session flush() just returns false, while asking for a column throws.
    EXPECT_FALSE(session->flush());
    const auto drafts = recoverableDrafts(note);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(storedRevision(note), 1);
    EXPECT_TRUE(store.readDraft(binding, note.summary.id(), drafts[0].id).content.plainText().contains(u"Yarım"_s));
    EXPECT_EQ(errorMessageOf<StateError>([&] { session->columnAt(0); }), u"Not editörü kapalı."_s);
}

TEST_F(NoteDocumentSessionTest, ADisposedPaneHasNothingLeftToSave)
{
    NoteEditingPane &pane = session->paneAt(0);
    int heard = 0;
    pane.addListener([&] { ++heard; });
    type(pane.document(), u"x"_s);
    EXPECT_GT(heard, 0) << "the pane passes the session's changes on";
    EXPECT_TRUE(pane.hasUnsavedChanges());
    pane.dispose();
    // A disposed pane answers true because it has nothing of its own left to save; it doesn't pass
    // the call on, so the session stays unsaved.
    EXPECT_TRUE(pane.flush());
    EXPECT_EQ(storedRevision(note), 1) << "disposing a pane leaves the session as it is";
    EXPECT_TRUE(session->hasUnsavedChanges());
}

TEST_F(NoteDocumentSessionTest, ATrashedNoteDoesNotOpen)
{
    // The document returned by the store is the one opened, so the refusal comes from the trashed
    // state and not from an outdated summary.
    const NoteDocument trashed = store.setTrashed(binding, note.summary, true);
    EXPECT_THROW(openSession(trashed), std::exception);
}

TEST_F(NoteDocumentSessionTest, OnlyOpenedColumnsAreBuiltAndTheOthersAreCarriedAsStored)
{
    const NoteDocument wide = createNote(
        columns({{paragraph(u"a1"_s, u"Bir"_s)}, {paragraph(u"b1"_s, u"İki"_s)}, {paragraph(u"c1b"_s, u"Üç"_s)}}));
    auto opened = openSession(wide);
    // Asking for a column builds it, so the opened count is 1 although the note has three columns.
    EditorDocumentController &middle = opened->columnAt(1).controller();
    EXPECT_EQ(opened->openedColumnCount(), 1);
    moveCaretToEnd(middle);
    type(middle, u"!"_s);
    EXPECT_TRUE(opened->flush());
    const TextDocumentContent saved = storedContent(wide);
    // The outer columns were never built, yet the save must write them back with their text and
    // block ids.
    EXPECT_EQ(saved.columns()[0].blocks()[0].text(), u"Bir"_s);
    EXPECT_EQ(saved.columns()[1].blocks()[0].text(), u"İki!"_s);
    EXPECT_EQ(saved.columns()[1].blocks()[0].id(), u"b1"_s);
    EXPECT_EQ(saved.columns()[2].blocks()[0].id(), u"c1b"_s);
    // Repeated calls return the same pane, and its document is the column's own controller, so
    // views of one column share one editor state.
    EXPECT_EQ(&opened->paneAt(1), &opened->paneAt(1));
    EXPECT_EQ(&opened->paneAt(1).document(), &middle);
    // The valid indexes of this note are 0 to 2.
    EXPECT_THROW(opened->columnAt(3), RangeError);
}

} // namespace
} // namespace orvel
