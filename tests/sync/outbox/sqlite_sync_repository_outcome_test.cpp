/*
 * Checks what becomes of claimed outbox rows once a push has an outcome: failure, rate limiting,
 * acknowledgement or release. Most tests claim rows first, since an outcome is reported with the
 * claim's token and changes a row only while that token holds it. They then read the outbox and
 * receipt tables directly, or move rows into rare states by SQL instead of replaying the steps
 * that lead there. Time and retry jitter come from the fixture, so delays can be compared exactly.
 * The last test covers runPush, which controls when the database's write-ahead log is folded into
 * the main file.
 */
#include "outbox_store_fixture.h"

#include "core/errors/errors.h"
#include "core/utils/json.h"

#include <QFileInfo>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Two tasks queued and claimed; their ids in claim order.
std::vector<qint64> claimTwoTasks(OutboxStoreFixture &f, QString &token)
{
    f.db.bindAccount();
    // No explicit queue() call is needed: inserting a task row also leaves an outbox row for the
    // claim below to find.
    f.db.insertTaskRow(u"Plan"_s);
    f.db.insertTaskRow(u"Rapor"_s);
    const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
    token = claim.claimToken;
    std::vector<qint64> ids;
    for (const SyncOutboxEntry &entry : claim.entries)
        ids.push_back(entry.id());
    return ids;
}

} // namespace

TEST(SqliteSyncRepositoryOutcome, FailuresBackOffUntilTheEighthMakesADeadLetter)
{
    OutboxStoreFixture f;
    QString token;
    const qint64 id = claimTwoTasks(f, token).front();
    const QString requestId = f.outboxRow(id).text(u"request_id"_s);

    // The first failure waits 5 s plus the draw of 1, hence the 6 s expected below.
    f.randomDraw = 1;
    f.store.markFailed(id, u"HTTP 500"_s, token);
    SqlRow row = f.outboxRow(id);
    EXPECT_EQ(row.text(u"state"_s), u"failed"_s);
    EXPECT_EQ(row.integer(u"attempt_count"_s), 1);
    EXPECT_EQ(row.text(u"last_error"_s), u"HTTP 500"_s);
    EXPECT_EQ(f.secondsUntil(row.value(u"next_attempt_at"_s)), 6);
    EXPECT_EQ(row.value(u"claim_token"_s), SqlValue());
    // The token no longer holds the row: a second report changes nothing.
    f.store.markFailed(id, u"again"_s, token);
    EXPECT_EQ(f.outboxRow(id).integer(u"attempt_count"_s), 1);

    // Puts the row back in flight under a made-up token with six failures behind it, so the next
    // report is the seventh. Its base delay is 5 s doubled six times, 320 s. The draw of 1000 is
    // cut to a quarter of that, 80 s, which gives 400 s.
    f.db.execute(u"UPDATE sync_outbox SET state = 'in_flight', claim_token = 't', attempt_count = 6 WHERE id = ?"_s, {id});
    f.randomDraw = 1000;
    f.store.markFailed(id, u"HTTP 502"_s, u"t"_s);
    EXPECT_EQ(f.secondsUntil(f.outboxRow(id).value(u"next_attempt_at"_s)), 400);
    // The count is left at 7, so the next report is the eighth failure, the one that ends the
    // retries.
    f.db.execute(u"UPDATE sync_outbox SET state = 'in_flight', claim_token = 't' WHERE id = ?"_s, {id});
    f.store.markFailed(id, QString(2500, u'x'), u"t"_s);
    row = f.outboxRow(id);
    EXPECT_EQ(row.text(u"state"_s), u"dead_letter"_s);
    EXPECT_EQ(row.integer(u"attempt_count"_s), 8);
    EXPECT_EQ(row.value(u"next_attempt_at"_s), SqlValue());
    // A long error is cut to its first 2,000 characters and marked with an ellipsis, so the stored
    // text is 2,001 characters long.
    EXPECT_EQ(row.text(u"last_error"_s), QString(2000, u'x') + u'…');
    EXPECT_EQ(f.store.diagnostics().deadLetterCount, 1);

    f.store.retryDeadLetters();
    row = f.outboxRow(id);
    EXPECT_EQ(row.text(u"state"_s), u"pending"_s);
    EXPECT_EQ(row.integer(u"attempt_count"_s), 0);
    EXPECT_EQ(row.value(u"last_error"_s), SqlValue());
    // The row starts over with no attempts and no error but keeps its request id, so the same
    // change goes out again under the same id.
    EXPECT_EQ(row.text(u"request_id"_s), requestId);
}

TEST(SqliteSyncRepositoryOutcome, RetryDelaysFollowTheAttemptOrTheServer)
{
    OutboxStoreFixture f;
    struct Case {
        int attempt;
        quint64 draw;
        qint64 seconds;
    };
    // The base is 5 s for attempts 0 and 1 and doubles with each further attempt, up to 1,280 s
    // from attempt 9 on. The draw adds whole seconds up to a quarter of the base. Attempt 1 with
    // draw 9 gives 5 + 1 = 6, attempt 9 with draw 999 gives 1280 + 320 = 1600, and attempt 40
    // stays at 1280.
    const Case cases[] = {{0, 0, 5}, {1, 9, 6}, {2, 0, 10}, {7, 99, 400}, {8, 0, 640}, {9, 999, 1600}, {40, 0, 1280}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attempt);
        f.randomDraw = c.draw;
        EXPECT_EQ(f.store.retryDelay(c.attempt), seconds(c.seconds));
    }

    QString token;
    const std::vector<qint64> ids = claimTwoTasks(f, token);
    struct RetryCase {
        std::optional<SyncRepository::Duration> retryAfter;
        qint64 seconds;
    };
    // Without a server delay the wait is 30 s. A given delay is rounded up to whole seconds, so
    // 500 ms becomes 1 s, and is capped at one hour, so 7200 s becomes 3600 s. The jitter draw
    // plays no part here.
    const RetryCase retries[] = {{std::nullopt, 30}, {milliseconds(500), 1}, {seconds(7200), 3600}};
    for (const RetryCase &c : retries) {
        SCOPED_TRACE(c.seconds);
        // Each pass leaves the row failed and no longer in flight, so it has to be handed back to
        // the token before the next report can count.
        f.db.execute(u"UPDATE sync_outbox SET state = 'in_flight', claim_token = ? WHERE id = ?"_s, {token, ids[0]});
        f.store.markFailedWithRetry(ids[0], u"HTTP 429"_s, token, c.retryAfter);
        const SqlRow row = f.outboxRow(ids[0]);
        EXPECT_EQ(row.text(u"state"_s), u"failed"_s);
        EXPECT_EQ(row.integer(u"attempt_count"_s), 0) << "rate limiting never leads to a dead letter";
        EXPECT_EQ(f.secondsUntil(row.value(u"next_attempt_at"_s)), c.seconds);
    }

    // The user's retry makes failed rows due at once; dead letters and held-back types stay.
    f.db.execute(u"UPDATE sync_outbox SET state = 'dead_letter', next_attempt_at = '2024-05-01T13:00:00.000Z' "
                 u"WHERE id = ?"_s,
                 {ids[1]});
    const qint64 tag = f.queue(u"tags"_s, u"tag-1"_s, u"delete"_s);
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed', next_attempt_at = '2024-05-01T13:00:00.000Z' WHERE id = ?"_s,
                 {tag});
    // This store's gate holds back tags, so the failed tag row keeps its 13:00 retry time, while
    // the failed task row loses its own and is due at once.
    f.makeStore(SyncReleaseGate({u"task-organization-v1"_s})).releaseRetryBackoff();
    EXPECT_EQ(f.outboxRow(ids[0]).value(u"next_attempt_at"_s), SqlValue());
    EXPECT_FALSE(f.outboxRow(ids[1]).value(u"next_attempt_at"_s).isNull());
    EXPECT_FALSE(f.outboxRow(tag).value(u"next_attempt_at"_s).isNull());
}

TEST(SqliteSyncRepositoryOutcome, AcknowledgementLeavesAReceiptForTheEcho)
{
    OutboxStoreFixture f;
    QString token;
    const std::vector<qint64> ids = claimTwoTasks(f, token);
    const SqlRow pushed = f.outboxRow(ids[0]);
    // The spaces around the request id are trimmed before it is stored. The empty last argument
    // supplies no digest, so the receipt's digest is computed from the row's payload in canonical
    // JSON form.
    f.store.acknowledgeClaim(token, {ids[0]}, u" batch-1 "_s, {});
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE id = ?"_s, {ids[0]}), 0);
    const std::vector<SqlRow> receipts = f.db.query(u"SELECT * FROM local_sync_ack_receipts"_s);
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0], (SqlRow{{u"request_id"_s, u"batch-1"_s},
                                   {u"entity_type"_s, u"tasks"_s},
                                   {u"entity_key"_s, pushed.value(u"entity_key"_s)},
                                   {u"operation"_s, u"upsert"_s},
                                   {u"payload_sha256"_s, canonicalJsonSha256(parseJson(pushed.text(u"payload_json"_s)))},
                                   {u"changed_at"_s, pushed.value(u"changed_at"_s)},
                                   {u"acknowledged_at"_s, u"2024-05-01T12:00:00.000Z"_s}}));

    // Without a request id the row goes and no receipt is written; old receipts are pruned.
    f.db.execute(u"INSERT INTO local_sync_ack_receipts VALUES ('old', 'tasks', 'k', 'delete', ?, "
                 u"'2024-03-01T00:00:00.000Z', '2024-04-01T11:59:59.999Z')"_s,
                 {QString(64, u'a')});
    // The old receipt was acknowledged one millisecond more than 30 days before the fixture's
    // time, 12:00 on 1 May. Pruning therefore runs on this call too, although a blank request id
    // writes no receipt of its own.
    f.store.acknowledgeClaim(token, {ids[1]}, u"  "_s, {});
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT group_concat(request_id) FROM local_sync_ack_receipts"_s), SqlValue(u"batch-1"_s));
}

// A claim hands over a digest for each row it built; a row without one takes the digest of
// the payload it holds, also beside rows that have theirs.
TEST(SqliteSyncRepositoryOutcome, AReceiptTakesTheGivenDigestOrThatOfItsRowsPayload)
{
    OutboxStoreFixture f;
    QString token;
    const std::vector<qint64> ids = claimTwoTasks(f, token);
    const QString given(64, u'b');
    const QString ofPayload = canonicalJsonSha256(parseJson(f.outboxRow(ids[1]).text(u"payload_json"_s)));
    // If the two digests were equal, the checks below could not tell which source a receipt had
    // used.
    ASSERT_NE(ofPayload, given);
    // Only the first row has a digest in the map, so one call has to use both sources.
    f.store.acknowledgeClaim(token, ids, u"batch"_s, {{ids[0], given}});
    // The comparison yields 1 for the receipt with the given digest and 0 for the other, so
    // descending order puts the given one first.
    const std::vector<SqlRow> receipts = f.db.query(
        u"SELECT entity_key, payload_sha256 FROM local_sync_ack_receipts ORDER BY payload_sha256 = ? DESC"_s, {given});
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(receipts[0].value(u"payload_sha256"_s), SqlValue(given));
    EXPECT_EQ(receipts[1].value(u"payload_sha256"_s), SqlValue(ofPayload));
}

TEST(SqliteSyncRepositoryOutcome, AnAcknowledgementTakesItsOwnRowsAndTheLaterRowOfAnEntityKeepsTheReceipt)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    // A failed delete of a tag and its newer queued delete: the claim takes the newer one alone.
    const qint64 older = f.queue(u"tags"_s, u"tag-1"_s, u"delete"_s, u"2024-05-01T09:00:00.000Z"_s);
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 1 WHERE id = ?"_s, {older});
    const qint64 newer = f.queue(u"tags"_s, u"tag-1"_s, u"delete"_s, u"2024-05-01T10:00:00.000Z"_s);
    const qint64 other = f.queue(u"tags"_s, u"tag-2"_s, u"delete"_s);
    const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
    ASSERT_EQ(claim.entries.size(), 2u);
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE id = ?"_s, {older}), 0);

    // A token that holds none of these rows removes nothing and writes no receipt, even though the
    // ids are right. Both claimed rows stay in flight.
    f.store.acknowledgeClaim(u"another-claim"_s, {older, newer, other}, u"batch"_s, {});
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'in_flight'"_s), 2);
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts"_s), 0);

    // The older row already left during the claim, so its id matches nothing and adds no second
    // receipt. The tag-2 row is held by the same token but is not listed, so it stays in the
    // outbox.
    f.store.acknowledgeClaim(claim.claimToken, {newer, older}, u"batch"_s, {});
    EXPECT_EQ(f.db.value(u"SELECT group_concat(id) FROM sync_outbox"_s), SqlValue(QString::number(other)));
    const std::vector<SqlRow> receipts =
        f.db.query(u"SELECT entity_key, changed_at, payload_sha256 FROM local_sync_ack_receipts"_s);
    ASSERT_EQ(receipts.size(), 1u);
    // The receipt carries the newer delete's change time. A delete has no payload, so its digest
    // is that of JSON null.
    EXPECT_EQ(receipts[0], (SqlRow{{u"entity_key"_s, u"tag-1"_s},
                                   {u"changed_at"_s, u"2024-05-01T10:00:00.000Z"_s},
                                   {u"payload_sha256"_s, canonicalJsonSha256(Json(nullptr))}}));
}

TEST(SqliteSyncRepositoryOutcome, AtMostFiveThousandReceiptsStay)
{
    OutboxStoreFixture f;
    QString token;
    const std::vector<qint64> ids = claimTwoTasks(f, token);
    // 5,000 receipts, two of them the oldest at one instant.
    f.db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                 u"INSERT INTO local_sync_ack_receipts SELECT printf('r%05d', i), 'tasks', 'k', 'delete', "
                 u"printf('%064d', 0), '2024-04-30T00:00:00.000Z', "
                 u"strftime('%Y-%m-%dT%H:%M:%fZ', '2024-04-30T00:00:00', '+' || max(i, 2) || ' seconds') FROM n"_s);
    // The new receipt makes 5,001, so exactly one has to go. r00001 and r00002 share the oldest
    // time, two seconds past midnight, and the tie falls on r00001. All were acknowledged the day
    // before, so the 30-day limit removes none of them.
    f.store.acknowledgeClaim(token, {ids[0]}, u"batch"_s, {});
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts"_s), 5000);
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts WHERE request_id = 'r00001'"_s), 0);
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts WHERE request_id = 'r00002'"_s), 1);
}

TEST(SqliteSyncRepositoryOutcome, ReleaseReturnsRowsOneByOne)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    const qint64 first = f.db.insertTaskRow(u"Plan"_s);
    f.db.insertTaskRow(u"Rapor"_s);
    f.db.insertTaskRow(u"Okuma"_s);
    const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
    ASSERT_EQ(claim.entries.size(), 3u);
    std::vector<qint64> ids;
    for (const SyncOutboxEntry &entry : claim.entries)
        ids.push_back(entry.id());
    // Earlier attempts decide where a released row returns to: with a count of 2 it becomes
    // failed, with a count of 0 pending.
    f.db.execute(u"UPDATE sync_outbox SET attempt_count = 2 WHERE id = ?"_s, {ids[2]});
    // A newer change of the first task is queued meanwhile: that row can no longer be pending.
    f.db.execute(u"UPDATE tasks SET title = 'Plan 2' WHERE id = ?"_s, {first});

    // The first row cannot return to pending beside the newer change of its task and stays in
    // flight. That must not keep the other two rows from being released.
    f.store.releaseClaim(claim.claimToken, ids);
    EXPECT_EQ(f.outboxRow(ids[0]).text(u"state"_s), u"in_flight"_s);
    EXPECT_EQ(f.outboxRow(ids[1]).text(u"state"_s), u"pending"_s);
    EXPECT_EQ(f.outboxRow(ids[2]).text(u"state"_s), u"failed"_s);
    const SyncOutboxClaim again = f.store.claim(100, seconds(300));
    ASSERT_EQ(again.entries.size(), 3u) << "the released rows and the newer change are due at once";
    for (const SyncOutboxEntry &entry : again.entries) {
        if (entry.id() == ids[1]) {
            // A released row is sent again under the request id of its first claim. The index
            // matches because ids was filled in the order of the claim's entries.
            EXPECT_EQ(entry.requestId(), claim.entries[1].requestId());
        }
    }
}

TEST(SqliteSyncRepositoryOutcome, APushFoldsItsLogAtItsEndOnceARunFollowsNoMoreOrTheLogGrewLong)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    // The log size in pages at which SQLite folds the log by itself on a commit; 0 turns that off.
    // The setting belongs to the connection, not to the database file.
    const auto threshold = [&] { return f.db.count(u"PRAGMA wal_autocheckpoint"_s); };
    const QString file = qEnvironmentVariable("ORVEL_DATA_DIR") + u"/orvel.sqlite"_s;
    // Commits go to the write-ahead log first, so growth of the main file shows that the log was
    // folded. A new QFileInfo is made for each call because an existing one caches the size.
    const auto fileSize = [&] { return QFileInfo(file).size(); };
    // `commits` commits of 200 receipts of about 300 bytes each, each commit rewriting the
    // receipts' index pages: 10 commits write about 1,000 log pages, 60 well over 8,000.
    const auto writeLog = [&](int commits) {
        for (int i = 0; i < commits; ++i)
            f.db.execute(u"WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 200) "
                         u"INSERT INTO local_sync_ack_receipts (request_id, entity_type, entity_key, operation, "
                         u"payload_sha256, changed_at, acknowledged_at) SELECT hex(randomblob(16)), 'tasks', "
                         u"hex(randomblob(64)), 'upsert', hex(randomblob(32)), '2024-05-01T10:00:00.000Z', "
                         u"'2024-05-01T10:00:00.000Z' FROM n"_s);
    };
    // A push of `commits` such commits that stops at its run's bound, with no folds inside it.
    const auto pushWithARunToFollow = [&](int commits) {
        // The callback's result tells runPush whether another run follows: true may leave the log
        // for later, false asks for it to be folded now.
        f.store.runPush([&] {
            writeLog(commits);
            EXPECT_EQ(threshold(), 0);
            return true;
        });
    };
    ASSERT_EQ(threshold(), 1000);

    // About 1,000 log pages, committed one by one, with another run to follow: none of it
    // reaches the file, and between the runs only a much longer log would be folded.
    const qint64 before = fileSize();
    pushWithARunToFollow(10);
    EXPECT_EQ(fileSize(), before);
    EXPECT_EQ(threshold(), 16000);

    // This run writes nothing itself, so any growth of the file comes from the log that the
    // earlier run left behind.
    f.store.runPush([] { return false; });
    EXPECT_GT(fileSize(), before) << "the last run of the backlog folds the log of the runs before it";
    EXPECT_EQ(threshold(), 1000);

    const qint64 folded = fileSize();
    pushWithARunToFollow(60);
    EXPECT_GT(fileSize(), folded) << "a long log is folded though another run follows";
    EXPECT_EQ(threshold(), 1000);

    const qint64 beforeFailure = fileSize();
    pushWithARunToFollow(1);
    EXPECT_EQ(threshold(), 16000);
    // The failure still reaches the caller, but the log is folded and the normal threshold
    // restored first. The lambda needs its explicit bool return type, since a body that only
    // throws would be deduced as void.
    EXPECT_THROW(f.store.runPush([]() -> bool { throw StateError(u"push failed"_s); }), StateError);
    EXPECT_GT(fileSize(), beforeFailure) << "a failed run leaves no log for a next run that may not come";
    EXPECT_EQ(threshold(), 1000);
}

