#include "outbox_store_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

constexpr seconds kLease{300};

// A task whose outbox rows the scenarios pile up; its sync id and local id.
struct QueuedTask {
    qint64 id = 0;
    QString syncId;
};

QueuedTask queuedTask(OutboxStoreFixture &f, const QString &title = u"Rapor"_s)
{
    f.db.bindAccount();
    QueuedTask task;
    task.id = f.db.insertTaskRow(title);
    task.syncId = f.syncIdOf(u"tasks"_s, task.id);
    return task;
}

void rename(OutboxStoreFixture &f, const QueuedTask &task, const QString &title)
{
    f.db.execute(u"UPDATE tasks SET title = ? WHERE id = ?"_s, {title, task.id});
}

// The task's one claimed entry, or a failure when the claim holds it more than once.
const SyncOutboxEntry *entryOf(const SyncOutboxClaim &claim, const QString &syncId)
{
    const SyncOutboxEntry *found = nullptr;
    for (const SyncOutboxEntry &entry : claim.entries) {
        if (entry.entityKey() != syncId)
            continue;
        EXPECT_EQ(found, nullptr) << "the claim holds the record twice";
        found = &entry;
    }
    return found;
}

// The leases of a killed push end; the rows recovery fails are due again after their delay.
void lapse(OutboxStoreFixture &f)
{
    f.now = f.now.addSeconds(300);
    f.store.resetInFlight();
    f.now = f.now.addSeconds(10);
}

qint64 newestRowOf(OutboxStoreFixture &f, const QString &syncId)
{
    return f.db.count(u"SELECT MAX(id) FROM sync_outbox WHERE entity_key = ?"_s, {syncId});
}

} // namespace

// Ways in which two rows of one record came to be due together: an edit queued beside a row
// in flight, whose push then failed, was killed or was overtaken by a delete. A claim that
// took both sent one sync id twice in one push, which no server and no answer check accepts,
// so the whole batch failed on every retry. The claim now sends the record's newest row,
// under that row's own request id, and drops the rows it supersedes.
TEST(SupersededOutboxRows, AClaimSendsARecordOnceByItsNewestRow)
{
    struct Case {
        const char *name;
        std::function<void(OutboxStoreFixture &, const QueuedTask &)> pileUp;
        const char *operation; // of the row that stands for the task
    };
    const Case cases[] = {
        {"two claims killed mid-push, their leases ended",
         [](OutboxStoreFixture &f, const QueuedTask &task) {
             f.store.claim(100, kLease);
             rename(f, task, u"Rapor 2"_s);
             f.store.claim(100, kLease);
             lapse(f);
         },
         "upsert"},
        {"a failed push beside the edit queued while it was in flight",
         [](OutboxStoreFixture &f, const QueuedTask &task) {
             const SyncOutboxClaim first = f.store.claim(100, kLease);
             rename(f, task, u"Rapor 2"_s);
             f.store.markFailed(entryOf(first, task.syncId)->id(), u"HTTP 503"_s, first.claimToken);
             f.now = f.now.addSeconds(10);
         },
         "upsert"},
        {"a killed claim beside a newer row whose push failed",
         [](OutboxStoreFixture &f, const QueuedTask &task) {
             f.store.claim(100, kLease);
             rename(f, task, u"Rapor 2"_s);
             const SyncOutboxClaim second = f.store.claim(100, kLease);
             f.store.markFailed(entryOf(second, task.syncId)->id(), u"HTTP 503"_s, second.claimToken);
             lapse(f);
         },
         "upsert"},
        {"two failed pushes of one record",
         [](OutboxStoreFixture &f, const QueuedTask &task) {
             const SyncOutboxClaim first = f.store.claim(100, kLease);
             rename(f, task, u"Rapor 2"_s);
             const SyncOutboxClaim second = f.store.claim(100, kLease);
             f.store.markFailed(entryOf(first, task.syncId)->id(), u"HTTP 503"_s, first.claimToken);
             f.store.markFailed(entryOf(second, task.syncId)->id(), u"HTTP 503"_s, second.claimToken);
             f.now = f.now.addSeconds(10);
         },
         "upsert"},
        {"a failed upsert of a record deleted since",
         [](OutboxStoreFixture &f, const QueuedTask &task) {
             const SyncOutboxClaim first = f.store.claim(100, kLease);
             f.db.execute(u"DELETE FROM tasks WHERE id = ?"_s, {task.id});
             f.store.markFailed(entryOf(first, task.syncId)->id(), u"HTTP 503"_s, first.claimToken);
             f.now = f.now.addSeconds(10);
         },
         "delete"},
        {"a failed delete of a record made again under its sync id",
         [](OutboxStoreFixture &f, const QueuedTask &task) {
             f.db.execute(u"DELETE FROM sync_outbox WHERE entity_key = ?"_s, {task.syncId});
             f.queue(u"tasks"_s, task.syncId, u"delete"_s);
             const SyncOutboxClaim first = f.store.claim(100, kLease);
             rename(f, task, u"Rapor 2"_s);
             f.store.markFailed(entryOf(first, task.syncId)->id(), u"HTTP 503"_s, first.claimToken);
             f.now = f.now.addSeconds(10);
         },
         "upsert"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutboxStoreFixture f;
        const QueuedTask task = queuedTask(f);
        const QueuedTask other = queuedTask(f, u"Okuma"_s);
        c.pileUp(f, task);
        const qint64 newest = newestRowOf(f, task.syncId);
        const SqlValue storedRequestId = f.outboxRow(newest).value(u"request_id"_s);
        QStringList othersRequestIds;
        for (const SqlRow &row : f.db.query(u"SELECT request_id FROM sync_outbox WHERE entity_key = ? AND id <> ? "
                                            u"AND request_id IS NOT NULL"_s,
                                            {task.syncId, newest}))
            othersRequestIds << row.text(u"request_id"_s);

        const SyncOutboxClaim claim = f.store.claim(100, kLease);
        const SyncOutboxEntry *sent = entryOf(claim, task.syncId);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->id(), newest);
        EXPECT_EQ(toCode(sent->operation()), QString::fromLatin1(c.operation));
        if (sent->operation() == SyncOperation::upsert) {
            EXPECT_TRUE(sent->payloadJson().contains(u"\"Rapor 2\""_s)) << sent->payloadJson().toStdString();
        }
        // A request id names one payload: the survivor keeps its own and never takes over a
        // dropped row's, which the server may hold an answer for.
        if (!storedRequestId.isNull()) {
            EXPECT_EQ(SqlValue(*sent->requestId()), storedRequestId);
        }
        EXPECT_FALSE(othersRequestIds.contains(*sent->requestId()));
        EXPECT_EQ(f.recordRows(task.syncId), c.operation + std::string("/in_flight"));
        EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE entity_key = ?"_s, {other.syncId}), 1)
            << "another record's rows stay as they were";

        std::vector<qint64> ids;
        for (const SyncOutboxEntry &entry : claim.entries)
            ids.push_back(entry.id());
        f.store.acknowledgeClaim(claim.claimToken, ids, u"batch"_s, {});
        EXPECT_EQ(f.recordRows(task.syncId), "");
        EXPECT_EQ(f.db.value(u"SELECT group_concat(changed_at) FROM local_sync_ack_receipts WHERE entity_key = ?"_s,
                             {task.syncId}),
                  SqlValue(sent->changedAt().toIsoString()));
    }
}

// The failed row comes first in the outbox order and is dropped: the claim reads on, since a
// claim that comes back empty tells the push that nothing is due.
TEST(SupersededOutboxRows, AClaimOfOneRowReadsOnPastTheRowsItDrops)
{
    OutboxStoreFixture f;
    const QueuedTask task = queuedTask(f);
    const SyncOutboxClaim first = f.store.claim(100, kLease);
    rename(f, task, u"Rapor 2"_s);
    f.store.markFailed(first.entries.front().id(), u"HTTP 503"_s, first.claimToken);
    f.now = f.now.addSeconds(10);

    const SyncOutboxClaim claim = f.store.claim(1, kLease);
    ASSERT_EQ(claim.entries.size(), 1u);
    EXPECT_EQ(claim.entries.front().id(), newestRowOf(f, task.syncId));
    EXPECT_EQ(f.recordRows(task.syncId), "upsert/in_flight");
}

// Three pushes of one record killed one after another: once their leases end, the newest row
// stands for the record and the others leave, before any claim.
TEST(SupersededOutboxRows, RecoveryKeepsOnlyTheNewestLapsedRowOfARecord)
{
    OutboxStoreFixture f;
    const QueuedTask task = queuedTask(f);
    for (const char16_t *title : {u"Rapor 2", u"Rapor 3"}) {
        f.store.claim(100, kLease);
        rename(f, task, QString::fromUtf16(title));
    }
    const SyncOutboxClaim last = f.store.claim(100, kLease);
    f.db.execute(u"UPDATE sync_outbox SET attempt_count = 2 WHERE id = ?"_s, {last.entries.front().id()});
    ASSERT_EQ(f.recordRows(task.syncId), "upsert/in_flight, upsert/in_flight, upsert/in_flight");

    f.now = f.now.addSeconds(300);
    f.store.resetInFlight();
    EXPECT_EQ(f.recordRows(task.syncId), "upsert/failed");
    const SqlRow kept = f.outboxRow(last.entries.front().id());
    EXPECT_EQ(kept.integer(u"attempt_count"_s), 2);
    EXPECT_EQ(kept.value(u"request_id"_s), SqlValue(*last.entries.front().requestId()));
}

// A push that fails while a newer row of its record waits: the failed row leaves at once, so it
// can never come due alone after the newer row has been sent, under its older change time.
TEST(SupersededOutboxRows, AFailedRowBesideANewerRowOfItsRecordLeavesAtOnce)
{
    struct Case {
        const char *name;
        std::function<void(SqliteSyncRepository &, const SyncOutboxClaim &)> fail;
    };
    const Case cases[] = {
        {"a failed attempt",
         [](SqliteSyncRepository &store, const SyncOutboxClaim &claim) {
             store.markFailed(claim.entries.front().id(), u"HTTP 503"_s, claim.claimToken);
         }},
        {"a rate-limited push",
         [](SqliteSyncRepository &store, const SyncOutboxClaim &claim) {
             store.markFailedWithRetry(claim.entries.front().id(), u"HTTP 429"_s, claim.claimToken, seconds(3600));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutboxStoreFixture f;
        const QueuedTask task = queuedTask(f);
        const SyncOutboxClaim first = f.store.claim(100, kLease);
        rename(f, task, u"Rapor 2"_s);
        c.fail(f.store, first);
        EXPECT_EQ(f.recordRows(task.syncId), "upsert/pending");

        const SyncOutboxClaim second = f.store.claim(100, kLease);
        ASSERT_EQ(second.entries.size(), 1u);
        f.store.acknowledgeClaim(second.claimToken, {second.entries.front().id()}, u"batch"_s, {});
        f.now = f.now.addSeconds(86400);
        EXPECT_TRUE(f.store.claim(100, kLease).entries.empty());
    }
}

// Dead letters of one record, and the dead letter of another beside its newer change that a
// push released, as earlier versions left them: retrying them put a second row of each record
// into the one queued row a record may have, so the database refused the retry as a whole and
// every dead letter stayed.
TEST(SupersededOutboxRows, RetryingDeadLettersKeepsOneQueuedRowARecord)
{
    OutboxStoreFixture f;
    const QueuedTask twice = queuedTask(f);
    const QueuedTask released = queuedTask(f, u"Okuma"_s);
    const QueuedTask alone = queuedTask(f, u"Plan"_s);
    const auto deadLetter = [&](const SyncOutboxClaim &, const SyncOutboxEntry &entry) {
        f.db.execute(u"UPDATE sync_outbox SET state = 'dead_letter', attempt_count = 8, last_error = 'HTTP 400', "
                     u"claim_token = NULL, lease_until = NULL WHERE id = ?"_s,
                     {entry.id()});
    };
    const SyncOutboxClaim first = f.store.claim(100, kLease);
    rename(f, twice, u"Rapor 2"_s);
    rename(f, released, u"Okuma 2"_s);
    const SyncOutboxClaim second = f.store.claim(100, kLease);
    for (const SyncOutboxEntry &entry : first.entries)
        deadLetter(first, entry);
    for (const SyncOutboxEntry &entry : second.entries) {
        if (entry.entityKey() == released.syncId)
            f.store.releaseClaim(second.claimToken, {entry.id()});
        else
            deadLetter(second, entry);
    }
    ASSERT_EQ(f.recordRows(twice.syncId), "upsert/dead_letter, upsert/dead_letter");
    ASSERT_EQ(f.recordRows(released.syncId), "upsert/dead_letter, upsert/pending");
    const qint64 newestOfTwice = newestRowOf(f, twice.syncId);
    const qint64 newestOfReleased = newestRowOf(f, released.syncId);

    EXPECT_NO_THROW(f.store.retryDeadLetters());
    EXPECT_EQ(f.recordRows(twice.syncId), "upsert/pending");
    EXPECT_EQ(newestRowOf(f, twice.syncId), newestOfTwice);
    EXPECT_EQ(f.recordRows(released.syncId), "upsert/pending");
    EXPECT_EQ(newestRowOf(f, released.syncId), newestOfReleased);
    EXPECT_EQ(f.recordRows(alone.syncId), "upsert/pending");
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE attempt_count <> 0"_s), 0);
}
