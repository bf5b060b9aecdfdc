/*
 * Checks how document drafts are staged, written and marked as saved, with the journal working
 * either in place or through a worker. Stages wait for the hand-moved clock or a flush and end up
 * in local_document_drafts; a later save marks that row and drops its text. With a worker, the
 * timer queues a pair of job and answer that the test runs when it chooses, which makes races
 * between a close, a new stage and a running write repeatable. PendingEditorSaves stands for the
 * closing tab or window that has to wait for an unwritten draft.
 */
#include "services/recovery/document_recovery_journal.h"

#include "core/errors/errors.h"
#include "data/repositories/document_recovery_fixture.h"
#include "services/close/manual_delay.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// Builds on the fixture that supplies the store, the binding and the typed and saved snapshots.
// Triggers in the database provide the failures, so the store's own error path is exercised.
class DocumentRecoveryJournalTest : public testing::DocumentRecoveryTest {
protected:
    // Without a worker, the timer's write happens inside delay.advance(), so its result can be
    // checked on the next line.
    std::unique_ptr<DocumentRecoveryJournal> openJournal(RecoveryDraftWorker worker = {})
    {
        auto journal = std::make_unique<DocumentRecoveryJournal>(
            bind(), store,
            DocumentRecoveryJournalHooks{.delay = delay.delay(),
                                         .saves = &saves,
                                         .saveScope = 4,
                                         .onBlocked = [this] { ++blocked; },
                                         .finalFlushFailed = [this](const QString &message) { told << message; },
                                         .worker = std::move(worker)});
        // Checks the order of the three sequences on each notification, in addition to what a test
        // asserts. The raw pointer stays valid when the unique_ptr is moved out.
        journal->addListener([raw = journal.get()] {
            EXPECT_LE(raw->acknowledgedSequence(), raw->writtenSequence());
            EXPECT_LE(raw->writtenSequence(), raw->stagedSequence());
        });
        return journal;
    }
    // A worker that comes to its jobs only when the test says so.
    RecoveryDraftWorker queueOnWorker()
    {
        // Stores both halves without running them; until runNextOnWorker() is called, the journal
        // regards the write as under way.
        return [this](std::function<void()> job, std::function<void()> answer) {
            onWorker.emplace_back(std::move(job), std::move(answer));
        };
    }
    void runNextOnWorker()
    {
        ASSERT_FALSE(onWorker.empty());
        // The pair is taken out of the queue before it runs, because the answer may queue the next
        // write and the test then counts what is left.
        auto [job, answer] = std::move(onWorker.front());
        onWorker.pop_front();
        // The job does the storing and the answer brings its result back to the journal, so the
        // answer has to come second.
        job();
        answer();
    }
    // Needs an existing row, since front() on an empty result is undefined; tests check the row
    // count first or write a draft before.
    SqlRow draftRow() { return db.query(u"SELECT * FROM local_document_drafts"_s).front(); }
    // Writes of drafts fail in the database itself until allowWrites.
    void refuseWrites()
    {
        // Refuses both inserts and updates, so a first draft, a newer draft and a saved mark fail
        // alike. ABORT undoes the failing statement and leaves the stored row as it was.
        db.execute(u"CREATE TRIGGER refuse_drafts BEFORE INSERT ON local_document_drafts "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
        db.execute(u"CREATE TRIGGER refuse_draft_updates BEFORE UPDATE ON local_document_drafts "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    }
    void allowWrites()
    {
        db.execute(u"DROP TRIGGER refuse_drafts"_s);
        db.execute(u"DROP TRIGGER refuse_draft_updates"_s);
    }

    testing::ManualDelay delay;
    // The journal registers itself here under scope 4, which is how flushScope(4) and flushAll()
    // reach it.
    PendingEditorSaves saves;
    int blocked = 0;
    QStringList told;
    // First in, first out: a test picks no order but decides when the oldest pair runs.
    std::deque<std::pair<std::function<void()>, std::function<void()>>> onWorker;
};

TEST_F(DocumentRecoveryJournalTest, ABurstOfStagesIsOneDraftThatTheSaveAcknowledges)
{
    auto journal = openJournal();
    const QString word = u"abcdefghij"_s;
    for (int typedLength = 1; typedLength <= 10; ++typedLength) {
        // Advances before each stage but the first, so the clock stands exactly at the last stage
        // when the loop ends: 90 ms. The write is then due at 240 ms, and 239 ms is still too
        // early.
        if (typedLength > 1)
            delay.advance(10ms);
        journal->stage(typed(word.left(typedLength)));
    }
    EXPECT_EQ(rows(u"local_document_drafts"_s), 0);
    delay.advance(149ms);
    EXPECT_EQ(rows(u"local_document_drafts"_s), 0) << "150 ms after the last stage, not before";
    delay.advance(1ms);
    ASSERT_EQ(rows(u"local_document_drafts"_s), 1);
    EXPECT_EQ(draftRow().integer(u"draft_sequence"_s), 10);
    EXPECT_EQ(draftRow().text(u"draft_json"_s), typed(word).encoded());
    EXPECT_EQ(journal->writtenSequence(), 10);
    EXPECT_TRUE(journal->flush()) << "nothing new staged";

    // An acknowledgement compares contents, so a save of other text cannot drop a draft that is
    // still needed.
    EXPECT_FALSE(journal->acknowledgePersisted(saved(u"başka"_s))) << "not what the draft held";
    EXPECT_EQ(journal->acknowledgedSequence(), 0);
    EXPECT_TRUE(journal->acknowledgePersisted(saved(word)));
    EXPECT_EQ(journal->acknowledgedSequence(), 10);
    EXPECT_EQ(draftRow().integer(u"saved_sequence"_s), 10);
    // Once the save holds the text, the row keeps its sequences and gives up the copy.
    EXPECT_TRUE(draftRow().value(u"draft_json"_s).isNull());
    const QStringList acknowledged = dump();
    EXPECT_TRUE(journal->acknowledgePersisted(saved(word))) << "already acknowledged: nothing to write";
    EXPECT_EQ(dump(), acknowledged);
}

TEST_F(DocumentRecoveryJournalTest, SteadyTypingIsWrittenWithinASecond)
{
    auto journal = openJournal();
    int builds = 0;
    for (int stage = 1; stage <= 25; ++stage) {
        // The builder runs when a write needs its snapshot, possibly many stages later, so stage
        // is captured by value; builds outlives the loop and is taken by reference.
        journal->stageBuilder([&builds, stage] {
            ++builds;
            return typed(QString(stage, u'x'));
        });
        delay.advance(100ms);
        // The oldest change not written is never older than the journal's longest wait.
        if (delay.now() >= DocumentRecoveryJournal::maxWait) {
            // After stage s the clock shows s × 100 ms, and stage s - 9 was made 1000 ms earlier.
            // At 2000 ms, for example, stage 11 of 20 must be written.
            EXPECT_GE(journal->writtenSequence(), stage - 9) << "at " << delay.now().count() << " ms";
        }
    }
    // Stage 18 was made at 1700 ms, which is 800 ms before the clock's 2500 ms.
    EXPECT_GE(journal->writtenSequence(), 18);
    EXPECT_LE(builds, 3) << "only the snapshots written were built";
    // The last stage was made at 2400 ms, so its quiet period ends at 2550 ms, inside this step.
    delay.advance(150ms);
    EXPECT_EQ(journal->writtenSequence(), 25);
    EXPECT_EQ(draftRow().text(u"draft_json"_s), typed(QString(25, u'x')).encoded());
}

TEST_F(DocumentRecoveryJournalTest, AFailedWriteKeepsTheStagedStateAndSaysSo)
{
    auto journal = openJournal();
    refuseWrites();
    journal->stage(typed(u"a"_s));
    EXPECT_FALSE(journal->flush());
    EXPECT_EQ(journal->errorMessage(), u"Kurtarma kopyası kaydedilemedi. Yeniden deneyin; belgeyi kapatmayın."_s);
    EXPECT_EQ(journal->writtenSequence(), 0);
    // Starts empty, so a callback that was not called differs from one that answered false.
    std::optional<bool> closed;
    // The scope's flush tries the write again, fails while the triggers stand, answers false and
    // reports the block once.
    saves.flushScope(4, [&](bool saved) { closed = saved; });
    EXPECT_EQ(closed, false) << "the tab close waits for the journal";
    EXPECT_EQ(blocked, 1);

    allowWrites();
    EXPECT_TRUE(journal->flush());
    EXPECT_EQ(journal->errorMessage(), std::nullopt);
    EXPECT_EQ(draftRow().text(u"draft_json"_s), typed(u"a"_s).encoded());

    // A draft the store already holds newer counts as a failed write, never as written.
    store.writeDraft(journal->session(), 5, typed(u"başka pencere"_s));
    // This is the journal's sequence 2, lower than the 5 already in the row. The store keeps the
    // higher one, and the journal's written sequence stays at 1.
    journal->stage(typed(u"ab"_s));
    EXPECT_FALSE(journal->flush());
    EXPECT_EQ(journal->writtenSequence(), 1);
    EXPECT_EQ(draftRow().integer(u"draft_sequence"_s), 5);
}

TEST_F(DocumentRecoveryJournalTest, TheLastWriteAfterDisposeIsWaitedForAndAFailureIsTold)
{
    auto journal = openJournal();
    journal->stage(typed(u"son"_s));
    // Refused after the stage but before the close, so it is the final write that fails.
    refuseWrites();
    journal->dispose();
    EXPECT_EQ(told, QStringList{u"Kurtarma kopyası kaydedilemedi. Yeniden deneyin; belgeyi kapatmayın."_s});
    EXPECT_EQ(errorMessageOf<StateError>([&] { journal->stage(typed(u"x"_s)); }), u"Kurtarma oturumu kapalı."_s);
    EXPECT_TRUE(saves.isRegistered(journal.get())) << "the window close still waits for the unwritten draft";

    allowWrites();
    std::optional<bool> closed;
    // The disposed journal still holds the staged text and writes it here; only after that success
    // does it leave the registry. The object must therefore stay alive until the pending saves are
    // done with it.
    saves.flushAll([&](bool saved) { closed = saved; });
    EXPECT_EQ(closed, true);
    EXPECT_EQ(draftRow().text(u"draft_json"_s), typed(u"son"_s).encoded());
    EXPECT_FALSE(saves.isRegistered(journal.get()));

    auto quiet = openJournal();
    quiet->dispose();
    EXPECT_FALSE(saves.isRegistered(quiet.get())) << "nothing staged: nothing to wait for";
}

TEST_F(DocumentRecoveryJournalTest, ACloseOvertakingTheWorkersWriteStoresTheNewestDraftOnceAndAcknowledgesNothing)
{
    auto journal = openJournal(queueOnWorker());
    int builds = 0;
    journal->stageBuilder([&builds] {
        ++builds;
        return typed(u"a"_s);
    });
    // Queues the write of sequence 1 and leaves it there, as if the worker had not come to it yet.
    delay.advance(150ms);
    ASSERT_EQ(onWorker.size(), 1u);
    EXPECT_EQ(rows(u"local_document_drafts"_s), 0) << "the timer leaves the write to the worker";
    journal->stage(typed(u"ab"_s));

    std::optional<bool> closed;
    // The close does not wait for the queue: it carries out the write in flight itself and then
    // stores sequence 2, all before flushAll() returns.
    saves.flushAll([&](bool saved) { closed = saved; });
    EXPECT_EQ(closed, true) << "the window close waits for the write in flight and the stage after it";
    EXPECT_EQ(draftRow().integer(u"draft_sequence"_s), 2);
    EXPECT_EQ(draftRow().text(u"draft_json"_s), typed(u"ab"_s).encoded());
    EXPECT_FALSE(journal->acknowledgePersisted(saved(u"a"_s))) << "the stored draft is newer than that save";
    EXPECT_EQ(journal->acknowledgedSequence(), 0);
    EXPECT_EQ(draftRow().integer(u"saved_sequence"_s), 0);

    // Runs the late job after the close has overtaken it. Writing its older text now would put "a"
    // over "ab", so it has to notice that its work is done.
    runNextOnWorker();
    EXPECT_EQ(builds, 1) << "the worker found its write done and built nothing again";
    EXPECT_EQ(draftRow().integer(u"draft_sequence"_s), 2);
    EXPECT_EQ(journal->writtenSequence(), 2);
    EXPECT_EQ(journal->errorMessage(), std::nullopt);
    EXPECT_TRUE(onWorker.empty());
}

TEST_F(DocumentRecoveryJournalTest, AStageWhileTheWorkerWritesFollowsItsAnswerAndOnlyThenIsAcknowledged)
{
    auto journal = openJournal(queueOnWorker());
    refuseWrites();
    journal->stage(typed(u"a"_s));
    delay.advance(150ms);
    // The failure happens in the job, but the journal's message is set when the answer is taken
    // in.
    runNextOnWorker();
    EXPECT_EQ(journal->errorMessage(), u"Kurtarma kopyası kaydedilemedi. Yeniden deneyin; belgeyi kapatmayın."_s);
    EXPECT_EQ(journal->writtenSequence(), 0);
    allowWrites();

    journal->stage(typed(u"ab"_s));
    delay.advance(150ms);
    ASSERT_EQ(onWorker.size(), 1u);
    // Sequence 3, made while the write of sequence 2 is queued. When its quiet period ends, the
    // timer must not queue a second write beside the first.
    journal->stage(typed(u"abc"_s));
    delay.advance(150ms);
    EXPECT_EQ(onWorker.size(), 1u) << "one write at a time";
    // The answer for sequence 2 queues sequence 3 at once; the clock does not move in between.
    runNextOnWorker();
    EXPECT_EQ(journal->writtenSequence(), 2);
    EXPECT_EQ(journal->errorMessage(), std::nullopt);
    EXPECT_EQ(draftRow().text(u"draft_json"_s), typed(u"ab"_s).encoded());
    ASSERT_EQ(onWorker.size(), 1u) << "the stage made meanwhile is written next";
    EXPECT_EQ(journal->acknowledgedSequence(), 0);

    runNextOnWorker();
    EXPECT_EQ(journal->writtenSequence(), 3);
    EXPECT_TRUE(journal->acknowledgePersisted(saved(u"abc"_s)));
    EXPECT_EQ(journal->acknowledgedSequence(), 3);
    EXPECT_EQ(draftRow().integer(u"saved_sequence"_s), 3);
}

// What an acknowledgement run on the worker did: its answers and the owner's work after the mark.
struct AcknowledgementRecord {
    std::vector<RecoveryAcknowledgementAnswer::Outcome> answers;
    // Counts the follow-up work, which must not run when the mark was overtaken or refused.
    int afterMarked = 0;
};

// The record is captured by reference and filled when the queued run is worked off, so it must
// outlive the run. The snapshot is copied into the run, since this function has returned by then.
RecoveryAcknowledgementRun acknowledgementOf(DocumentRevisionSnapshot saved, AcknowledgementRecord &record)
{
    return {.saved = [saved] { return saved; },
            .afterMarked = [&record](const DocumentRevisionSnapshot &) { ++record.afterMarked; },
            .answer = [&record](const RecoveryAcknowledgementAnswer &answer) { record.answers.push_back(answer.outcome); }};
}

TEST_F(DocumentRecoveryJournalTest, AnAcknowledgementOnTheWorkerWritesTheStageFirstAndAStageMadeMeanwhileKeepsItFromCounting)
{
    using Outcome = RecoveryAcknowledgementAnswer::Outcome;
    auto journal = openJournal(queueOnWorker());
    journal->stage(typed(u"a"_s));
    delay.advance(150ms);
    AcknowledgementRecord record;
    // Asked while the write of sequence 1 is queued, so the run is held back and not queued beside
    // it.
    journal->acknowledgeOnWorker(acknowledgementOf(saved(u"ab"_s), record));
    EXPECT_EQ(onWorker.size(), 1u) << "the run waits behind the draft write under way";
    // Sequence 2 is the saved text. It is staged before the run starts, so the run can write it
    // first and then mark it.
    journal->stage(typed(u"ab"_s));
    runNextOnWorker();
    ASSERT_EQ(onWorker.size(), 1u) << "the run starts once the write was taken in";
    EXPECT_EQ(journal->writtenSequence(), 1);

    // Sequence 3 arrives after the run has started but before its job runs. The mark for sequence
    // 2 is still valid, but the document is no longer fully saved, hence overtaken instead of
    // acknowledged.
    journal->stage(typed(u"abc"_s));
    runNextOnWorker();
    EXPECT_EQ(record.answers, std::vector{Outcome::overtaken});
    EXPECT_EQ(record.afterMarked, 0) << "no checkpoint of a state that a newer draft has overtaken";
    EXPECT_EQ(journal->writtenSequence(), 2) << "the run wrote what was staged when it began";
    EXPECT_EQ(journal->acknowledgedSequence(), 2) << "that draft is the saved state";
    EXPECT_LT(journal->acknowledgedSequence(), journal->stagedSequence());

    delay.advance(150ms);
    runNextOnWorker();
    EXPECT_EQ(draftRow().integer(u"draft_sequence"_s), 3);
    // Draft sequence 3 with saved sequence 2 is how the row says that it holds text newer than the
    // last save.
    EXPECT_EQ(draftRow().integer(u"saved_sequence"_s), 2);
    EXPECT_EQ(draftRow().text(u"draft_json"_s), typed(u"abc"_s).encoded()) << "the newer text stays recoverable";

    // Now the row holds "abc", so a second request for "ab" matches nothing and is refused instead
    // of overtaken.
    journal->acknowledgeOnWorker(acknowledgementOf(saved(u"ab"_s), record));
    runNextOnWorker();
    EXPECT_EQ(record.answers.back(), Outcome::refused) << "the last draft is not that save";
    EXPECT_EQ(journal->acknowledgedSequence(), 2);
}

// Asked on the window's thread or on the worker, a mark the store could not make is told and
// counts nothing; the next one that goes through counts and clears the message.
TEST_F(DocumentRecoveryJournalTest, AMarkTheStoreCouldNotMakeIsToldUntilOneGoesThrough)
{
    using Outcome = RecoveryAcknowledgementAnswer::Outcome;
    for (const bool onTheWorker : {false, true}) {
        SCOPED_TRACE(onTheWorker ? "on the worker" : "on the window's thread");
        auto journal = openJournal(onTheWorker ? queueOnWorker() : RecoveryDraftWorker{});
        int notified = 0;
        journal->addListener([&notified] { ++notified; });
        // Gives both ways one boolean result. On the worker the record is new for each call, so it
        // must contain exactly one answer, and that answer must be acknowledged.
        const auto acknowledge = [&] {
            if (!onTheWorker)
                return journal->acknowledgePersisted(saved(u"a"_s));
            AcknowledgementRecord record;
            journal->acknowledgeOnWorker(acknowledgementOf(saved(u"a"_s), record));
            runNextOnWorker();
            return record.answers == std::vector{Outcome::acknowledged};
        };
        journal->stage(typed(u"a"_s));
        // flush() writes in place even when a worker is set, so the row exists before writes are
        // refused and the mark alone can fail.
        ASSERT_TRUE(journal->flush());

        refuseWrites();
        // Drops the notifications of the stage and flush above. It is not reset again, so the
        // later count of 2 is one for the failure and one for the success.
        notified = 0;
        EXPECT_FALSE(acknowledge());
        EXPECT_EQ(journal->errorMessage(),
                  u"Belge kaydedildi; kurtarma kopyasının durumu güncellenemedi. Yeniden deneyin."_s);
        EXPECT_EQ(journal->acknowledgedSequence(), 0);
        EXPECT_EQ(notified, 1) << "the screen reads the message again";

        allowWrites();
        EXPECT_TRUE(acknowledge());
        EXPECT_EQ(journal->errorMessage(), std::nullopt);
        EXPECT_EQ(journal->acknowledgedSequence(), 1);
        EXPECT_EQ(notified, 2);
        // Ends this journal's registration before the second pass opens another on the same saves
        // and clock.
        journal->dispose();
    }
}

TEST_F(DocumentRecoveryJournalTest, ACloseDuringAnAcknowledgementOnTheWorkerWaitsForItAndStoresItOnce)
{
    using Outcome = RecoveryAcknowledgementAnswer::Outcome;
    auto journal = openJournal(queueOnWorker());
    journal->stage(typed(u"a"_s));
    ASSERT_TRUE(journal->flush());
    AcknowledgementRecord record;
    // No write is under way after the flush, so the run goes to the worker at once and stays
    // queued.
    journal->acknowledgeOnWorker(acknowledgementOf(saved(u"a"_s), record));
    ASSERT_EQ(onWorker.size(), 1u);
    EXPECT_THROW(journal->acknowledgeOnWorker(acknowledgementOf(saved(u"a"_s), record)), StateError)
        << "one run at a time";

    // The close finishes the queued run itself: the answer arrives and the row is marked before
    // dispose() returns, with the job still in the queue.
    journal->dispose();
    EXPECT_EQ(record.answers, std::vector{Outcome::acknowledged}) << "the close took the run in";
    EXPECT_EQ(draftRow().integer(u"saved_sequence"_s), 1);
    EXPECT_TRUE(draftRow().value(u"draft_json"_s).isNull());
    const QStringList stored = dump();

    // The job now finds its run already done and must neither store nor answer a second time; the
    // dump taken before it proves that the database is unchanged.
    runNextOnWorker();
    EXPECT_EQ(record.afterMarked, 1) << "the worker found the run done";
    EXPECT_EQ(record.answers.size(), 1u);
    EXPECT_EQ(dump(), stored);
    EXPECT_FALSE(saves.isRegistered(journal.get()));
}

} // namespace
} // namespace orvel
