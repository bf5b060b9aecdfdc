/*
 * Checks how unsaved note text reaches a draft row, using a real SQLite store and a clock the test
 * moves by hand. Staged content waits in the journal until the delay, flush(), acknowledge() or
 * dispose() pushes it through HookedDraftStore into local_note_drafts, where the hook can
 * interrupt or fail the write. The tests then compare the journal's staged, written and
 * acknowledged sequences with the row and with the sequences the hook recorded. A journal has to
 * be opened after the note exists, because it is bound to that note's summary.
 */
#include "services/notes/note_draft_journal.h"

#include "core/errors/errors.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_notes_store.h"
#include "services/close/manual_delay.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvel::testing::errorMessageOf;

namespace orvel {
namespace {

// The real store, with a hook that runs inside every draft write before it reaches the
// store (as a stage or a flush would arrive while a write is under way) and switches that
// make writes or acknowledgements fail.
class HookedDraftStore : public NotesDraftStore {
public:
    // Keeps a reference and does not own the store, so the store must outlive this object; the
    // fixture ensures that by declaring sqliteStore before hooked.
    explicit HookedDraftStore(SqliteNotesStore &store) : _store(store) {}

    // Runs for one write and is then gone; a test that wants to interrupt a second write has to
    // set it again.
    std::function<void()> duringWrite;
    // Stays on until the test clears it, so retries fail as well.
    bool failWrites = false;
    bool failAcknowledgements = false;
    // Sequences handed to the real store, in write order. A skipped number shows that stages were
    // folded together, and an unchanged size shows that nothing was written.
    std::vector<qint64> writtenSequences;

    NoteDraftSession bindDraft(const NotesStoreSession &binding, const NoteSummary &note) override
    {
        return _store.bindDraft(binding, note);
    }
    NoteDraftReceipt writeDraft(const NoteDraftSession &draft, const NoteSummary &note,
                                const TextDocumentContent &content, qint64 sequence) override
    {
        // The member is emptied before the hook is called. A hook that stages more text leads to a
        // second write, and that write must not run the hook again, or the journal would be staged
        // into once more.
        if (const auto hook = std::exchange(duringWrite, nullptr))
            hook();
        // Checked after the hook and before the sequence is recorded, so a failed write leaves
        // neither an entry in writtenSequences nor a row.
        if (failWrites)
            throw StateError(u"disk dolu"_s);
        writtenSequences.push_back(sequence);
        return _store.writeDraft(draft, note, content, sequence);
    }
    bool acknowledgeDraft(const NoteDraftSession &draft, const NoteDraftReceipt &receipt,
                          const NoteDocument &saved) override
    {
        // Throws before the store is reached, so the row keeps its old acknowledged_at while the
        // draft itself can still be written.
        if (failAcknowledgements)
            throw StateError(u"disk dolu"_s);
        return _store.acknowledgeDraft(draft, receipt, saved);
    }
    std::vector<NoteDraftSummary> listDrafts(const NotesStoreSession &binding, const QString &noteId, qint64 limit,
                                             const std::optional<QString> &beforeId,
                                             const std::optional<Instant> &beforeUpdatedAt) override
    {
        return _store.listDrafts(binding, noteId, limit, beforeId, beforeUpdatedAt);
    }
    NoteDraftPreview readDraft(const NotesStoreSession &binding, const QString &noteId,
                               const QString &draftId) override
    {
        return _store.readDraft(binding, noteId, draftId);
    }
    NoteDocument restoreDraft(const NotesStoreSession &binding, const NoteSummary &note,
                              const NoteDraftPreview &preview) override
    {
        return _store.restoreDraft(binding, note, preview);
    }
    NoteDocument copyDraft(const NotesStoreSession &binding, const NoteDraftPreview &preview,
                           const QString &title) override
    {
        return _store.copyDraft(binding, preview, title);
    }

private:
    SqliteNotesStore &_store;
};

// Shares one note, one clock and one store between the journals of a test. A test that opens two
// journals sees the writes, notifications and log lines of both in the same members.
class NoteDraftJournalTest : public ::testing::Test {
protected:
    // One block of `text`; the ids start with `prefix`, and each note has ids of its own.
    static TextDocumentContent typed(const QString &text, const QString &prefix = u"b"_s)
    {
        // Ids and creation time are constant, so two calls with the same text and prefix build
        // equal contents. The tests for repeated stages and for acknowledgements rely on this
        // equality.
        return TextDocumentContent({TextDocumentColumn(prefix + u"-col"_s, 1.0,
                                                       {TextDocumentBlock(prefix + u"-1"_s, 0, text,
                                                                          TextDocumentBlockType::paragraph, false,
                                                                          Instant::utc(2024, 3, 1))})});
    }
    std::unique_ptr<NoteDraftJournal> openJournal()
    {
        // Writes go through the hook, but the draft is bound on the real store, so failWrites
        // cannot disturb the opening of a journal.
        auto journal = std::make_unique<NoteDraftJournal>(
            hooked, sqliteStore.bindDraft(binding, opened.summary), delay.delay(),
            [this](const QString &message) { logged.push_back(message); });
        // The listener holds a raw pointer because the unique_ptr is moved out to the caller; the
        // journal itself stays at the same address.
        journal->addListener([this, raw = journal.get()] {
            ++notifications;
            expectOrdered(*raw);
        });
        return journal;
    }
    // Acknowledged ≤ written ≤ staged has to hold whenever the journal can be observed, even in
    // the middle of a write, so it is checked on notifications and inside a hook.
    static void expectOrdered(const NoteDraftJournal &journal)
    {
        EXPECT_LE(journal.acknowledgedSequence(), journal.writtenSequence());
        EXPECT_LE(journal.writtenSequence(), journal.stagedSequence());
    }
    std::vector<SqlRow> draftRows() { return db.query(u"SELECT * FROM local_note_drafts"_s); }

    // The declaration order below matters: the store is built on db, hooked refers to the store,
    // and binding and opened are made by calls to it.
    testing::PlannerTestDatabase db;
    testing::ManualDelay delay;
    // The store's clock stands still at 10:00 on 4 March 2024, which lets a test compare
    // acknowledged_at with an exact string.
    SqliteNotesStore sqliteStore{db.database(), [] { return Instant::utc(2024, 3, 4, 10); }};
    HookedDraftStore hooked{sqliteStore};
    NotesStoreSession binding = sqliteStore.bind();
    NoteDocument opened = sqliteStore.createDocument(binding, typed(u"Başlangıç"_s), std::nullopt, u"Plan"_s);
    QStringList logged;
    int notifications = 0;
};

TEST_F(NoteDraftJournalTest, TheDraftIsWrittenAfter150MillisecondsOfQuietAndNotBefore)
{
    auto journal = openJournal();
    // Timeline: stage 1 at 0 ms, stage 2 at 100 ms, silence checked at 249 ms, write at 250 ms. If
    // the second stage did not restart the quiet period, a write would already appear at 150 ms.
    journal->stage(opened.summary, typed(u"B"_s));
    delay.advance(100ms);
    journal->stage(opened.summary, typed(u"Bi"_s));
    journal->stage(opened.summary, typed(u"Bi"_s)); // the same state again neither counts nor re-arms
    EXPECT_EQ(journal->stagedSequence(), 2);
    delay.advance(149ms);
    EXPECT_TRUE(draftRows().empty());
    EXPECT_EQ(notifications, 0) << "staging alone notifies nobody";

    delay.advance(1ms);
    const std::vector<SqlRow> rows = draftRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer(u"sequence"_s), 2);
    EXPECT_EQ(rows[0].text(u"content_json"_s), typed(u"Bi"_s).encode());
    EXPECT_EQ(journal->writtenSequence(), 2);
    EXPECT_EQ(hooked.writtenSequences, std::vector<qint64>{2});
    EXPECT_EQ(notifications, 1);
    // With written equal to staged, flush() reports success without touching the store, as the
    // unchanged size on the next line confirms.
    EXPECT_TRUE(journal->flush()) << "nothing left to write";
    EXPECT_EQ(hooked.writtenSequences.size(), 1u);
}

// A stage is skipped only when nothing a draft holds changed: each field of the note or of its
// content, changed alone, stages anew, while an equal content built again does not.
TEST_F(NoteDraftJournalTest, AnyChangedFieldStagesAndAnEqualContentDoesNot)
{
    // Builds two blocks, of which the second varies. The first is constant and gives a second
    // block of depth 1 something to stand under.
    const auto content = [](double weight, const QString &blockId, int depth, const QString &text,
                            TextDocumentBlockType type, const Instant &createdAt, const DocumentTextFormat &format,
                            std::optional<DocumentTable> table) {
        return TextDocumentContent(
            {TextDocumentColumn(u"b-col"_s, weight,
                                {TextDocumentBlock(u"b-0"_s, 0, u"Üst"_s, TextDocumentBlockType::paragraph, false,
                                                   Instant::utc(2024, 3, 1)),
                                 TextDocumentBlock(blockId, depth, text, type, false, createdAt, format,
                                                   std::move(table))})});
    };
    // Copies the opened note except for title and revision, so a row that changes one of them
    // leaves the rest equal.
    const auto summary = [this](const QString &title, qint64 revision) {
        const NoteSummary &note = opened.summary;
        return NoteSummary({.id = note.id(), .title = title, .folderId = note.folderId(), .revision = revision,
                            .createdAt = note.createdAt(), .updatedAt = note.updatedAt()});
    };
    const Instant created = Instant::utc(2024, 3, 1);
    const DocumentTextFormat heading(2);
    const TextDocumentContent base =
        content(1.0, u"b-1"_s, 0, u"Metin"_s, TextDocumentBlockType::paragraph, created, {}, std::nullopt);
    // Each row differs from the opened note with base content in the one property it names. A new
    // property that a draft stores needs a row here, or a comparison that overlooks it goes
    // unnoticed.
    const struct {
        const char *change;
        NoteSummary note;
        TextDocumentContent content;
    } changes[] = {
        {"the column weight", opened.summary,
         content(2.0, u"b-1"_s, 0, u"Metin"_s, TextDocumentBlockType::paragraph, created, {}, std::nullopt)},
        {"a block id", opened.summary,
         content(1.0, u"b-2"_s, 0, u"Metin"_s, TextDocumentBlockType::paragraph, created, {}, std::nullopt)},
        {"a depth", opened.summary,
         content(1.0, u"b-1"_s, 1, u"Metin"_s, TextDocumentBlockType::paragraph, created, {}, std::nullopt)},
        {"a text", opened.summary,
         content(1.0, u"b-1"_s, 0, u"Metni"_s, TextDocumentBlockType::paragraph, created, {}, std::nullopt)},
        {"a block type", opened.summary,
         content(1.0, u"b-1"_s, 0, u"Metin"_s, TextDocumentBlockType::todo, created, {}, std::nullopt)},
        {"a creation time", opened.summary,
         content(1.0, u"b-1"_s, 0, u"Metin"_s, TextDocumentBlockType::paragraph, created.addSeconds(1), {},
                 std::nullopt)},
        {"a format", opened.summary,
         content(1.0, u"b-1"_s, 0, u"Metin"_s, TextDocumentBlockType::paragraph, created, heading, std::nullopt)},
        {"a table", opened.summary,
         content(1.0, u"b-1"_s, 0, u"Metin"_s, TextDocumentBlockType::paragraph, created, {},
                 DocumentTable::blank())},
        {"the title", summary(u"Başka"_s, opened.summary.revision()), base},
        {"the revision", summary(opened.summary.title(), opened.summary.revision() + 1), base},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.change);
        // A new journal per row restarts the count, so the expected sequences are 1 and 2 for each
        // change.
        auto journal = openJournal();
        journal->stage(opened.summary, base);
        // Built anew instead of passing base again, so that the comparison has to be by value and
        // not by identity.
        journal->stage(opened.summary,
                       content(1.0, u"b-1"_s, 0, u"Metin"_s, TextDocumentBlockType::paragraph, created, {},
                               std::nullopt));
        EXPECT_EQ(journal->stagedSequence(), 1);
        journal->stage(change.note, change.content);
        EXPECT_EQ(journal->stagedSequence(), 2);
        // Writes the pending stage and cancels its timer, so nothing of this row is left on the
        // shared clock when the next journal opens.
        journal->dispose();
    }
}

// A key every 100 ms never leaves the 150 ms of quiet; the draft is still written at the
// latest 800 ms after the first change it does not hold yet.
TEST_F(NoteDraftJournalTest, SteadyTypingIsWrittenWithoutWaitingForAPause)
{
    auto journal = openJournal();
    QString text;
    for (int key = 1; key <= 30; ++key) {
        text += u'a';
        journal->stage(opened.summary, typed(text));
        delay.advance(100ms);
        SCOPED_TRACE(delay.now().count());
        // Key k was staged at (k - 1) × 100 ms: every key staged 800 ms ago or earlier is written.
        EXPECT_GE(journal->writtenSequence(), key - 7);
    }
    // Key 1 at 0 ms sets the limit to 800 ms, when key 8 (700 ms) is the newest. Key 9 at 800 ms
    // is the first one not held and moves the limit to 1600 ms, which gives 16, and key 17 in the
    // same way gives 24.
    EXPECT_EQ(hooked.writtenSequences, (std::vector<qint64>{8, 16, 24}));
    // Key 30 was staged at 2900 ms and the clock stands at 3000 ms, so the quiet period ends at
    // 3050 ms, well before the 3200 ms limit that key 25 started.
    delay.advance(150ms);
    EXPECT_EQ(hooked.writtenSequences, (std::vector<qint64>{8, 16, 24, 30})) << "the pause still writes at once";
    delay.advance(2s);
    EXPECT_EQ(hooked.writtenSequences.size(), 4u) << "nothing left, nothing written";
}

TEST_F(NoteDraftJournalTest, AcknowledgeMarksTheDraftOnlyForTheSaveItBelongsTo)
{
    auto journal = openJournal();
    // With no draft there is nothing to mark, so the answer is success and not a refusal.
    EXPECT_TRUE(journal->acknowledge(opened)) << "nothing was ever written";

    journal->stage(opened.summary, typed(u"Yeni"_s));
    const NoteDocument saved = sqliteStore.saveContent(binding, opened.summary, typed(u"Yeni"_s));
    // Each save passes the summary returned by the save before it, because the store checks
    // changes against the note's current state.
    const NoteDocument otherSave = sqliteStore.saveContent(binding, saved.summary, typed(u"Başka"_s));
    // Other content is an ordinary refusal and sets no message. The call has still written the
    // staged draft: the row read further down exists although no time has passed and flush() was
    // not called.
    EXPECT_FALSE(journal->acknowledge(otherSave)) << "the saved content is not the draft's";
    EXPECT_EQ(journal->errorMessage(), std::nullopt);
    EXPECT_EQ(journal->acknowledgedSequence(), 0);

    // The draft's content saved, but the note changed elsewhere since: the draft stays.
    const NoteDocument back = sqliteStore.saveContent(binding, otherSave.summary, typed(u"Yeni"_s));
    sqliteStore.updateMetadata(binding, back.summary, std::nullopt, u"Elsewhere"_s);
    EXPECT_FALSE(journal->acknowledge(back));
    EXPECT_EQ(journal->errorMessage(), u"Not yeniden değişti; kurtarma taslağı korunuyor."_s);
    EXPECT_TRUE(draftRows().at(0).value(u"acknowledged_at"_s).isNull());

    // The metadata change made back.summary outdated, so the note is opened again to get a summary
    // the next save can build on.
    const NoteDocument current = sqliteStore.open(binding, opened.summary.id());
    const NoteDocument last = sqliteStore.saveContent(binding, current.summary, typed(u"Yeni"_s));
    EXPECT_TRUE(journal->acknowledge(last));
    EXPECT_EQ(journal->errorMessage(), std::nullopt);
    // One stage was made so far, so its sequence is 1 however many saves and attempts came
    // between.
    EXPECT_EQ(journal->acknowledgedSequence(), 1);
    EXPECT_EQ(draftRows().at(0).text(u"acknowledged_at"_s), u"2024-03-04T10:00:00.000Z"_s);

    // The draft can be written but not marked: the message says that the note is saved, and the
    // acknowledged sequence stays at 1 although a second stage exists.
    hooked.failAcknowledgements = true;
    journal->stage(last.summary, typed(u"Daha yeni"_s));
    const NoteDocument newer = sqliteStore.saveContent(binding, last.summary, typed(u"Daha yeni"_s));
    EXPECT_FALSE(journal->acknowledge(newer));
    EXPECT_EQ(journal->errorMessage(), u"Not kaydedildi; kurtarma taslağının durumu doğrulanamadı. Yeniden deneyin."_s);
    EXPECT_EQ(journal->acknowledgedSequence(), 1);
}

TEST_F(NoteDraftJournalTest, StagesDuringAWriteAreFoldedIntoOneNextWriteUnderTheNewestSequence)
{
    auto journal = openJournal();
    journal->stage(opened.summary, typed(u"1"_s));
    // Runs while sequence 1 is being written. The journal must accept new stages here, but the
    // inner flush() has to return false at once, since waiting for a write further up the same
    // call stack would never end.
    hooked.duringWrite = [&] {
        journal->stage(opened.summary, typed(u"2"_s));
        journal->stage(opened.summary, typed(u"3"_s));
        expectOrdered(*journal);
        EXPECT_FALSE(journal->flush()) << "a flush inside the running write cannot wait for it";
    };
    EXPECT_TRUE(journal->flush());
    // After write 1 the loop finds sequence 3 staged and writes that; sequence 2 was replaced
    // before its turn and never reaches the store.
    EXPECT_EQ(hooked.writtenSequences, (std::vector<qint64>{1, 3}));
    EXPECT_EQ(draftRows().at(0).text(u"content_json"_s), typed(u"3"_s).encode());
    EXPECT_EQ(journal->writtenSequence(), 3);
    EXPECT_EQ(notifications, 1) << "one write loop, one notification";

    // The stages inside the write re-armed the timer; the flush cancelled it again.
    delay.advance(1s);
    EXPECT_EQ(hooked.writtenSequences.size(), 2u);
}

TEST_F(NoteDraftJournalTest, AFailedWriteKeepsTheStagedStateForTheNextAttempt)
{
    auto journal = openJournal();
    hooked.failWrites = true;
    journal->stage(opened.summary, typed(u"Kayıp olmasın"_s));
    delay.advance(150ms);
    EXPECT_EQ(journal->errorMessage(), u"Not taslağı kaydedilemedi. Yeniden deneyin; belgeyi kapatmayın."_s);
    EXPECT_EQ(journal->writtenSequence(), 0);
    // The staged text still cannot be written, and it is not the text of the opened note either,
    // so the draft must not count as saved.
    EXPECT_FALSE(journal->acknowledge(opened));

    hooked.failWrites = false;
    // Retries the state kept since the failure, with no new stage, and clears the message once the
    // write succeeds.
    EXPECT_TRUE(journal->flush());
    EXPECT_EQ(journal->errorMessage(), std::nullopt);
    EXPECT_EQ(draftRows().at(0).text(u"content_json"_s), typed(u"Kayıp olmasın"_s).encode());
}

TEST_F(NoteDraftJournalTest, DisposeWritesThePendingStageAndLogsItsFailure)
{
    auto journal = openJournal();
    journal->stage(opened.summary, typed(u"Son hal"_s));
    // Writes at once instead of waiting for the 150 ms, since the timer is cancelled with the
    // journal.
    journal->dispose();
    EXPECT_TRUE(journal->isClosed());
    EXPECT_EQ(journal->writtenSequence(), 1);
    EXPECT_EQ(draftRows().at(0).text(u"content_json"_s), typed(u"Son hal"_s).encode());
    EXPECT_EQ(notifications, 0) << "a closed journal notifies nobody";
    delay.advance(1s);
    EXPECT_EQ(hooked.writtenSequences.size(), 1u) << "the cancelled timer writes nothing";
    // Staging after the close throws, so a caller cannot believe that text is kept when nothing
    // will write it any more.
    EXPECT_EQ(errorMessageOf<StateError>([&] { journal->stage(opened.summary, typed(u"x"_s)); }),
              u"Not taslak oturumu kapalı."_s);
    EXPECT_TRUE(logged.isEmpty());

    auto failing = openJournal();
    hooked.failWrites = true;
    failing->stage(opened.summary, typed(u"Yazılamayan"_s));
    // With listeners silent after the close, the log callback is the way this failure gets out;
    // dispose() itself does not throw.
    failing->dispose();
    EXPECT_EQ(logged, QStringList{u"Not taslağı kaydedilemedi. Yeniden deneyin; belgeyi kapatmayın."_s});
}

TEST_F(NoteDraftJournalTest, AJournalStagesOnlyItsOwnNote)
{
    auto journal = openJournal();
    // Uses the prefix "o" because the block ids of the opened note are already taken.
    const NoteDocument other = sqliteStore.createDocument(binding, typed(u"Öteki"_s, u"o"_s), std::nullopt, u"Öteki"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { journal->stage(other.summary, other.content); }),
              u"Not hedefi değişti."_s);
    // The note is checked before the stage is counted, so a rejected call leaves the journal as it
    // was.
    EXPECT_EQ(journal->stagedSequence(), 0);
}

TEST_F(NoteDraftJournalTest, ATimerFiringAfterTheJournalIsGoneDoesNothing)
{
    auto journal = openJournal();
    journal->stage(opened.summary, typed(u"Geç"_s));
    // Destroys the journal without dispose(), which would have written the text. The clock still
    // passes the moment the timer was due, so the callback must not reach into the destroyed
    // journal.
    journal.reset();
    delay.advance(1s);
    EXPECT_TRUE(hooked.writtenSequences.empty());
}

} // namespace
} // namespace orvel
