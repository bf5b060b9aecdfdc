/*
 * Takes a session through its paused and retired states and checks what each still accepts: edits,
 * saves, layout changes and versions from elsewhere. A pause keeps edits out of the stored note
 * and ends in one of three ways. It is resumed, it is retired by retireForRecovery() with the text
 * in a draft, or it is saved by checkpointForTransition() and then retired by
 * retireAfterTransitionCheckpoint(). Only the last of these can't be undone by resuming.
 */
#include "features/notes/note_session_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvel::testing::errorMessageOf;

namespace orvel {
namespace {

// A retired session answers calls for its columns, panes or weights with this text, and requests
// to pause with the one below.
const QString kClosedText = u"Not editörü kapalı."_s;
const QString kUnavailableText = u"Not editörü geçiş için kullanılamıyor."_s;

class NoteSessionPausesTest : public testing::NoteSessionTest {
protected:
    // The order of these three members matters: the session opens the note, and the controller is
    // borrowed from the session. Taking the controller also means that column 0 is open in every
    // test.
    NoteDocument note = createNote(columns({{paragraph(u"p1"_s, u"Metin"_s)}}));
    std::unique_ptr<NoteDocumentSession> session = openSession(note);
    EditorDocumentController &controller = session->columnAt(0).controller();

    void typeAtEnd(const QString &text)
    {
        moveCaretToEnd(controller);
        type(controller, text);
    }
    // This is the raw JSON of the first draft row, so tests search in it instead of comparing it
    // whole. at() throws if no draft was written.
    QString lastDraftText() { return draftRows().at(0).text(u"content_json"_s); }
    // The note as if another device had saved it `revision`.
    NoteDocument storedAt(qint64 revision) const { return storedAt(session->storedDocument(), revision); }
    // Only the revision differs from the stored note, and nothing is written to the database: the
    // result is meant to be handed to receive().
    static NoteDocument storedAt(const NoteDocument &stored, qint64 revision)
    {
        const NoteSummary &summary = stored.summary;
        return NoteDocument{NoteSummary(NoteSummaryFields{.id = summary.id(),
                                                          .title = summary.title(),
                                                          .revision = revision,
                                                          .createdAt = summary.createdAt(),
                                                          .updatedAt = summary.updatedAt()}),
                            stored.content};
    }
};

TEST_F(NoteSessionPausesTest, AHistoryPauseOnASafeSessionWritesNothingWhileARecoveryPauseWritesTheDraft)
{
    // Nothing was typed, so there is no text a draft would have to protect; the recovery pause
    // below writes one regardless.
    session->pauseForHistory();
    EXPECT_TRUE(session->isPaused());
    EXPECT_TRUE(draftRows().empty());
    session->resumeAfterCancelledRecovery();

    session->pauseForRecovery();
    EXPECT_TRUE(session->isPaused());
    EXPECT_EQ(draftRows().size(), 1u);
}

TEST_F(NoteSessionPausesTest, WhilePausedEditsReachOnlyTheDraftAndResumingArmsTheSave)
{
    session->pauseForRecovery();
    typeAtEnd(u" duraklatıldı"_s);
    // 2000 ms is well past the 550 ms quiet period, so an armed save would have run by now.
    delay.advance(2000ms);
    EXPECT_EQ(storedRevision(note), 1) << "no autosave while paused";
    EXPECT_TRUE(lastDraftText().contains(u"Metin duraklatıldı"_s)) << "edits are still staged";
    EXPECT_FALSE(session->flush());
    // A paused session leaves the weights alone without an error, whereas a retired one throws on
    // the same call.
    session->setWeights({4.0});
    EXPECT_EQ(session->weights(), QList<double>{1.0}) << "weights are ignored";
    EXPECT_FALSE(session->setColumnCount(2));
    EXPECT_EQ(session->columns().size(), 1);

    session->resumeAfterCancelledRecovery();
    EXPECT_FALSE(session->isPaused());
    // Nothing is typed after resuming, so this save can only come from resuming itself, which arms
    // it for the edit made during the pause.
    delay.advance(600ms);
    EXPECT_EQ(storedRevision(note), 2);
    EXPECT_EQ(storedContent(note).columns()[0].blocks()[0].text(), u"Metin duraklatıldı"_s);
}

TEST_F(NoteSessionPausesTest, PausesOfTheOtherKindOrOfAClosedSessionAreRefused)
{
    // A listener asks for a history pause while the recovery pause writes its draft.
    QString refusal;
    // isPaused() is already true when the recovery pause notifies its listeners, which lets this
    // one step in halfway. The check for an empty refusal keeps the first answer.
    session->addListener([&] {
        if (session->isPaused() && refusal.isEmpty())
            refusal = errorMessageOf<StateError>([&] { session->pauseForHistory(); });
    });
    typeAtEnd(u"!"_s);
    session->pauseForRecovery();
    EXPECT_EQ(refusal, u"Not başka bir işlem için duraklatılıyor."_s);
    EXPECT_TRUE(session->isPaused());

    ASSERT_TRUE(session->retireForRecovery());
    EXPECT_EQ(errorMessageOf<StateError>([&] { session->pauseForRecovery(); }), kUnavailableText);
    session->dispose();
    EXPECT_EQ(errorMessageOf<StateError>([&] { session->pauseForHistory(); }), kUnavailableText);
}

TEST_F(NoteSessionPausesTest, APauseWhoseDraftCannotBeWrittenLeavesTheSessionLive)
{
    typeAtEnd(u"!"_s);
    // 200 ms is enough to write the draft, giving the UPDATE below a row to change, but too short
    // for the note's save.
    delay.advance(200ms);
    // Another writer moved the draft row past this session's sequence.
    db.execute(u"UPDATE local_note_drafts SET sequence = 999"_s);
    // One more edit leaves the journal something to write, and that write fails because the row's
    // sequence has moved on to 999.
    typeAtEnd(u"?"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { session->pauseForRecovery(); }),
              u"Not taslağı güvenli biçimde kontrol noktasına alınamadı."_s);
    // The failed pause is taken back, so the session doesn't stay blocked with text that reached
    // no draft.
    EXPECT_FALSE(session->isPaused());
}

TEST_F(NoteSessionPausesTest, ATransitionCheckpointSavesASuspendedSessionAndRetiresItForGood)
{
    typeAtEnd(u" son"_s);
    session->pauseForRecovery();
    EXPECT_FALSE(session->checkpointForTransition()) << "input is not suspended";
    // Retiring this way needs a successful checkpoint first, and the one above was refused.
    EXPECT_FALSE(session->retireAfterTransitionCheckpoint());

    // Held to the end of the test: the checkpoint goes through only with input suspended, as the
    // refusal above shows.
    const auto lease = controller.suspendInput();
    // The checkpoint saves although the session is paused, a state in which flush() is refused.
    EXPECT_TRUE(session->checkpointForTransition());
    EXPECT_EQ(storedRevision(note), 2);
    EXPECT_EQ(storedContent(note).columns()[0].blocks()[0].text(), u"Metin son"_s);
    EXPECT_FALSE(session->hasUnsavedChanges());

    EXPECT_TRUE(session->retireAfterTransitionCheckpoint());
    EXPECT_TRUE(session->isRetired());
    // Resuming does bring back a session retired by retireForRecovery(), but not one retired after
    // a checkpoint.
    session->resumeAfterCancelledRecovery();
    EXPECT_TRUE(session->isRetired()) << "retired for good";
    EXPECT_EQ(errorMessageOf<StateError>([&] { session->columnAt(0); }), kClosedText);
    // An unchanged sequence shows that disposing a session retired this way writes no further
    // draft.
    const auto before = draftRows();
    session->dispose();
    const auto after = draftRows();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.at(0).value(u"sequence"_s).toInteger(), before.at(0).value(u"sequence"_s).toInteger());
}

TEST_F(NoteSessionPausesTest, ANewInputLeaseDuringTheCheckpointFailsIt)
{
    typeAtEnd(u" son"_s);
    session->pauseForRecovery();
    const auto lease = controller.suspendInput();
    std::shared_ptr<EditorInputLease> second;
    // Takes a second lease while the checkpoint's save is running. The check on second makes it
    // happen once, however often listeners are called.
    session->addListener([&] {
        if (session->isSaving() && !second)
            second = controller.suspendInput();
    });
    EXPECT_FALSE(session->checkpointForTransition());
    EXPECT_TRUE(second);
    EXPECT_FALSE(session->retireAfterTransitionCheckpoint());
    EXPECT_TRUE(session->isPaused()) << "the caller resumes";
}

TEST_F(NoteSessionPausesTest, ACheckpointIsRefusedWithoutACheckpointedPause)
{
    const auto lease = controller.suspendInput();
    EXPECT_FALSE(session->checkpointForTransition()) << "not paused";
    session->pauseForRecovery();
    // A paused session still takes in versions from elsewhere: revision 5 against its own 1 is a
    // conflict, and a conflict rules out the checkpoint although input is suspended.
    session->receive(storedAt(5));
    EXPECT_FALSE(session->checkpointForTransition()) << "a conflict";
}

TEST_F(NoteSessionPausesTest, RetiringForRecoveryWritesTheDraftAndStopsEditingUntilResumed)
{
    typeAtEnd(u" kurtar"_s);
    // No pause comes first here; retiring writes the draft itself.
    EXPECT_TRUE(session->retireForRecovery());
    EXPECT_TRUE(session->isRetired());
    EXPECT_TRUE(lastDraftText().contains(u"Metin kurtar"_s));
    EXPECT_FALSE(session->flush());
    EXPECT_EQ(errorMessageOf<StateError>([&] { session->paneAt(0); }), kClosedText);
    EXPECT_EQ(errorMessageOf<StateError>([&] { session->setWeights({2.0}); }), kClosedText);
    // On a live session revision 9 would be a conflict.
    session->receive(storedAt(9));
    EXPECT_FALSE(session->hasConflict()) << "a retired session receives nothing";

    // Resuming lifts the retirement and arms the save, so the text typed before it reaches the
    // note with no further edit.
    session->resumeAfterCancelledRecovery();
    EXPECT_FALSE(session->isRetired());
    delay.advance(600ms);
    EXPECT_EQ(storedContent(note).columns()[0].blocks()[0].text(), u"Metin kurtar"_s);
}

// A reload during a conflict keeps the open text as a draft first; a session that holds
// nothing the store lacks leaves no draft to offer, and the reload still goes ahead.
TEST_F(NoteSessionPausesTest, AReloadDuringAConflictKeepsADraftOnlyOfTextTheStoreDoesNotHave)
{
    // Pairs what is typed before the conflict with the text the draft must hold afterwards;
    // nullopt means that no draft may be offered.
    struct Case {
        QString typed;
        std::optional<QString> draftHolds;
    };
    for (const Case &c : {Case{u""_s, std::nullopt}, Case{u" yeni"_s, u"Metin yeni"_s}}) {
        SCOPED_TRACE(c.typed.toStdString());
        // The typed texts have 0 and 5 characters, so the two notes get the block ids reload-0 and
        // reload-5.
        const NoteDocument other =
            createNote(columns({{paragraph(u"reload-%1"_s.arg(c.typed.size()), u"Metin"_s)}}));
        auto conflicted = openSession(other);
        EditorDocumentController &typing = conflicted->columnAt(0).controller();
        moveCaretToEnd(typing);
        type(typing, c.typed);
        // One above the note's own revision, 2 against 1, is enough for a conflict.
        conflicted->receive(storedAt(other, other.summary.revision() + 1));
        ASSERT_TRUE(conflicted->hasConflict());

        // Both calls also return true in the case with nothing typed, so true means that no text
        // is at risk, not that a draft was written.
        EXPECT_TRUE(conflicted->keepInDraftWhileSavingIsRefused());
        EXPECT_TRUE(conflicted->retireForRecovery());
        conflicted->dispose();
        const std::vector<NoteDraftSummary> drafts = recoverableDrafts(other);
        ASSERT_EQ(drafts.size(), c.draftHolds ? 1u : 0u);
        if (c.draftHolds) {
            EXPECT_TRUE(draftRows().back().text(u"content_json"_s).contains(*c.draftHolds));
        }
    }
}

TEST_F(NoteSessionPausesTest, APendingTableCellEditKeepsTheSessionFromRetiringAndStaysInTheDraft)
{
    const DocumentTable table = DocumentTable::blank();
    const NoteDocument withTable = createNote(columns({{TextDocumentBlock(u"t1"_s, 0, u"Tablo"_s,
                                                                         TextDocumentBlockType::paragraph, false,
                                                                         Instant::utc(2024, 3, 1), {}, table)}}));
    auto tableSession = openSession(withTable);
    const EditorRow row = tableSession->columnAt(0).controller().rows().at(0);
    const QString cellId = table.rows()[0].cells()[0].id();
    // A cell edit is kept beside the document, with the table before and after it and the editing
    // value; the caret offset 5 is the length of "hücre".
    tableSession->pendingTableDraftsAt(0).retain(std::make_shared<EditorPendingTableDraft>(
        cellId, std::make_shared<const DocumentTable>(table), row, tableSession->columnAt(0).controller().rows(),
        table.updateCell(cellId, {.text = u"hücre"_s}),
        EditorEditingValue{.text = u"hücre"_s, .selection = EditorTextSelection::collapsed(5)}));
    EXPECT_TRUE(tableSession->hasUnsavedChanges());
    EXPECT_TRUE(draftRows().at(0).text(u"content_json"_s).contains(u"hücre"_s)) << "written at once";

    // Retiring is refused while the cell edit is pending, even though the draft already holds its
    // text.
    EXPECT_FALSE(tableSession->retireForRecovery());
    EXPECT_FALSE(tableSession->isRetired());
    EXPECT_FALSE(tableSession->flush()) << "the cell edit is not the document's yet";
    EXPECT_FALSE(tableSession->setColumnCount(2));
    EXPECT_EQ(tableSession->errorMessage(), u"Önce bekleyen tablo taslağını çözün. Sütun düzeni değiştirilmedi."_s);
    EXPECT_FALSE(storedContent(withTable).plainText().contains(u"hücre"_s));
}

} // namespace
} // namespace orvel
