/*
 * Runs whole syncs of a signed-in device against a local test server and checks how queued changes
 * leave it. A run claims sync_outbox rows in batches and posts each batch to /v1/sync/push; once
 * accepted, the rows leave the outbox and receipts appear in local_sync_ack_receipts. After a run
 * the cases compare the requests the server recorded with the device's tables and, in one case,
 * with the server's own event log. Trouble comes from scripted answers, from an observer that acts
 * while a push is under way, and from injected SQL faults. The PushBatch cases call the batch
 * helpers directly, without a server.
 */
#include "synced_device.h"

#include "core/database/sqlite/sql_faults.h"
#include "core/utils/json.h"
#include "sync/engine/sync_push_batch_detail.h"
#include "sync/failures/sync_failure_presentation.h"

#include <QCryptographicHash>
#include <QDir>
#include <atomic>
#include <map>
#include <optional>
#include <set>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

using EnginePushTest = SyncedDeviceTest;

Json bodyOf(const RecordedRequest &request) { return parseJsonUtf8(request.body); }

// The batch id as a reader of the rule would write it by hand from the digest's hex digits.
std::string uuidFromDigestOf(const std::string &joined)
{
    // SHA-256 gives 64 hex digits, of which the first 32 shape the id. Digits 12 and 16 are
    // skipped, because the fixed 4 and 8 take their places as the version and variant digits of a
    // UUID; the groups keep the usual 8-4-4-4-12 lengths.
    const std::string hex =
        QCryptographicHash::hash(QByteArray::fromStdString(joined), QCryptographicHash::Sha256).toHex().toStdString();
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-4" + hex.substr(13, 3) + "-8" + hex.substr(17, 3) + "-"
           + hex.substr(20, 12);
}

TEST_F(EnginePushTest, PushesALocalTaskAsOneMutationAndKeepsItsReceipt)
{
    const QString syncId = device.addTaskSyncId(u"Rapor yaz"_s);
    const SyncRunResult result = device.sync();

    EXPECT_EQ(result.pushed, 1);
    // The run's own push does not count as applied: with no change from elsewhere, applied stays 0
    // and no entity type is reported as touched.
    EXPECT_EQ(result.applied, 0);
    EXPECT_TRUE(result.touchedEntityTypes.isEmpty());
    EXPECT_FALSE(result.hasMore);
    const std::vector<RecordedRequest> pushes = requestsTo("POST", "/v1/sync/push");
    ASSERT_EQ(pushes.size(), 1u);
    const Json body = bodyOf(pushes[0]);
    ASSERT_EQ(body["mutations"].size(), 1u);
    EXPECT_EQ(body["mutations"][0]["entity_type"], "tasks");
    // The server knows the row by its sync id, not by the local integer id, which may differ from
    // device to device.
    EXPECT_EQ(body["mutations"][0]["entity_key"], syncId.toStdString());
    EXPECT_EQ(body["device_id"], device.tokens.deviceId.toStdString());
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
    const std::vector<SqlRow> receipts = device.db.query(u"SELECT * FROM local_sync_ack_receipts"_s);
    ASSERT_EQ(receipts.size(), 1u);
    // The receipt carries the same id as the request body, so the device and the server name this
    // push alike.
    EXPECT_EQ(receipts[0].text(u"request_id"_s).toStdString(), body["client_request_id"].get<std::string>());
    EXPECT_EQ(receipts[0].text(u"entity_key"_s), syncId);
}

// A run that stops at its bound leaves its log for the next run to fold; the last run folds it
// and puts the connection's threshold back.
TEST_F(EnginePushTest, RunsPushWithoutFoldingTheirLogAndTheLastOnePutsTheThresholdBack)
{
    // With one item per run, two tasks need two runs that both stop at the bound. The third run
    // finds an empty queue, and that is the one expected to restore the threshold.
    SyncedDevice bounded(server, u"sinir@example.test"_s, true, SyncEngineLimits{.maxPushItemsPerRun = 1});
    bounded.skipInitialSnapshot(1);
    bounded.addTask(u"Rapor yaz"_s);
    bounded.addTask(u"Sunum hazırla"_s);
    const auto threshold = [&] { return bounded.db.value(u"PRAGMA wal_autocheckpoint"_s).toInteger(); };
    std::vector<qint64> whilePushing;
    // The threshold has to be read while the push is in flight; after the run has returned, its
    // value during the push can no longer be seen.
    server.setRequestObserver([&](const RecordedRequest &request) {
        if (request.path == "/v1/sync/push")
            whilePushing.push_back(threshold());
    });
    EXPECT_EQ(bounded.sync().pushed, 1);
    const qint64 betweenRuns = threshold();
    EXPECT_EQ(bounded.sync().pushed, 1);
    const qint64 afterBoundedRun = threshold();
    EXPECT_EQ(bounded.sync().pushed, 0);
    // The observer holds references to locals of this test, while the server belongs to the
    // fixture and outlives them, so it is taken off before the test ends.
    server.setRequestObserver({});

    // In SQLite a wal_autocheckpoint of 0 turns automatic checkpoints off, so neither push can
    // trigger one.
    EXPECT_EQ(whilePushing, (std::vector<qint64>{0, 0}));
    // Between bounded runs the threshold is neither 0 nor the usual value but a higher one, so
    // writes made in that gap are less likely to fold the log early.
    EXPECT_GT(betweenRuns, AppDatabase::kAutocheckpointPages);
    // The second run empties the queue but still reaches its bound of one, so it counts as stopped
    // and leaves the raised threshold in place.
    EXPECT_EQ(afterBoundedRun, betweenRuns);
    EXPECT_EQ(threshold(), AppDatabase::kAutocheckpointPages);
}

TEST_F(EnginePushTest, EachReceiptKeepsTheDigestOfWhatItsRowWasPushedWithThoughTheRowChangedMeanwhile)
{
    const Task first = device.addTask(u"Bir"_s);
    const QString firstSyncId = device.db.value(u"SELECT sync_id FROM tasks WHERE id = ?"_s, {*first.id()}).toText();
    device.addTask(u"İki"_s);
    device.addTask(u"Üç"_s);
    // Renamed while the server takes the push: after the claim, before the acknowledgement.
    std::atomic<bool> renamed = false;
    // exchange(true) returns the previous value, so the rename happens during the first push and
    // not again during the second. A rename at each push would queue the row anew each time.
    server.setRequestObserver([&](const RecordedRequest &request) {
        if (request.path == "/v1/sync/push" && !renamed.exchange(true))
            device.tasks.update(first.copyWith({.title = u"Bir, yeniden"_s}), first);
    });
    device.sync();
    server.setRequestObserver({});
    ASSERT_TRUE(renamed);

    // The renamed row goes out again in a second push of the same run; every receipt names the
    // payload its own push carried.
    const std::vector<RecordedRequest> pushes = requestsTo("POST", "/v1/sync/push");
    ASSERT_EQ(pushes.size(), 2u);
    // The key pairs the request id with the entity key because the renamed row travels twice under
    // one entity key. Keyed by entity alone, the second payload would overwrite the first.
    std::map<std::pair<QString, QString>, QString> sent;
    for (const RecordedRequest &push : pushes) {
        const Json body = bodyOf(push);
        const QString requestId = jsonText(body["client_request_id"].get<std::string>());
        for (const Json &mutation : body["mutations"])
            sent[{requestId, jsonText(mutation["entity_key"].get<std::string>())}] =
                canonicalJsonSha256(mutation["payload"]);
    }
    // Three rows in the first push and the renamed row in the second make four pairs.
    ASSERT_EQ(sent.size(), 4u);
    std::map<std::pair<QString, QString>, QString> received;
    for (const SqlRow &receipt :
         device.db.query(u"SELECT request_id, entity_key, payload_sha256 FROM local_sync_ack_receipts"_s))
        received[{receipt.text(u"request_id"_s), receipt.text(u"entity_key"_s)}] = receipt.text(u"payload_sha256"_s);
    // Comparing whole maps also catches a pair without a receipt and a receipt for a pair that was
    // not sent, besides a wrong digest.
    EXPECT_EQ(received, sent);
    const auto requestIdOf = [&](std::size_t push) {
        return jsonText(bodyOf(pushes[push])["client_request_id"].get<std::string>());
    };
    const std::pair<QString, QString> oldTitle{requestIdOf(0), firstSyncId};
    const std::pair<QString, QString> newTitle{requestIdOf(1), firstSyncId};
    // Shows that the rename really changed the payload; with equal digests the comparison above
    // could not tell the two pushes apart.
    EXPECT_NE(sent[oldTitle], sent[newTitle]);

    // Both echoes come back, the old title's first, and the rename stays.
    device.sync();
    EXPECT_EQ(device.db.value(u"SELECT title FROM tasks WHERE id = ?"_s, {*first.id()}).toText(), u"Bir, yeniden"_s);
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
}

// The batch just sent is acknowledged in the transaction of the next claim. A claim that fails
// there must not take the acknowledgement with it: the batch is acknowledged alone, and the
// claim's failure ends the run as it would have on its own.
TEST_F(EnginePushTest, AClaimThatFailsAfterABatchLeavesThatBatchAcknowledged)
{
    // 150 rows fill one batch of 100 and leave 50, so the run has to make a second claim while the
    // first batch still awaits its acknowledgement.
    for (int i = 0; i < 150; ++i)
        device.addTask(u"Görev "_s + QString::number(i));
    // The lease of the second claim, in the shared transaction and again alone.
    SqlFaults::failNext(SqlCall::step, 2, u"payload_json = leased.column3"_s, 1);
    EXPECT_ANY_THROW(device.sync());
    // Faults are cleared before the next run, which has to claim the remaining rows without
    // trouble.
    SqlFaults::clear();
    // One request means the second batch never left the device: its claim failed before anything
    // was sent.
    ASSERT_EQ(requestsTo("POST", "/v1/sync/push").size(), 1u);
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts"_s), 100);
    // The 50 rows are back to pending rather than held by the failed claim, and the equal total
    // below shows that no row is left in another state.
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'pending'"_s), 50);
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 50);

    EXPECT_EQ(device.sync().pushed, 50);
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
}

TEST_F(EnginePushTest, TheBatchIdOfSeveralRowsIsTheDigestOfTheirRequestIds)
{
    device.addTask(u"Bir"_s);
    device.addTask(u"İki"_s);
    // Fixed request ids make the digest computable by hand. The row with the lowest id gets A, so
    // the expected text is the ids in queue order, joined by a newline.
    device.db.execute(u"UPDATE sync_outbox SET request_id = CASE WHEN id = (SELECT min(id) FROM sync_outbox) "
                      u"THEN 'A' ELSE 'B' END"_s);
    device.sync();
    const std::vector<RecordedRequest> pushes = requestsTo("POST", "/v1/sync/push");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(bodyOf(pushes[0])["client_request_id"], uuidFromDigestOf("A\nB"));
    // Both receipts carry the id of the batch, not the A or B of their own row.
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts WHERE request_id = '"_s
                           + QString::fromStdString(uuidFromDigestOf("A\nB")) + u"'"_s),
              2);

    // A single id is trimmed and used as it is, without a digest; several ids are trimmed one by
    // one before they are joined.
    EXPECT_EQ(detail::batchRequestId({u"  solo-id "_s}), u"solo-id"_s);
    EXPECT_EQ(detail::batchRequestId({u" A"_s, u"B "_s}), QString::fromStdString(uuidFromDigestOf("A\nB")));
    // Order is part of the id: "B\nA" and "A\nB" give different digests, so the same rows in
    // another order count as another batch.
    EXPECT_NE(detail::batchRequestId({u"B"_s, u"A"_s}), detail::batchRequestId({u"A"_s, u"B"_s}));
}

// Each sent id has to appear exactly once across the accepted and ignored lists. Any other answer
// fails the whole batch, including the ids it did name, and writes no receipt.
TEST_F(EnginePushTest, AnAnswerForOtherIdsThanTheSentOnesFailsTheBatch)
{
    const QString first = device.addTaskSyncId(u"Bir"_s);
    const QString second = device.addTaskSyncId(u"İki"_s);
    const auto answer = [](const QStringList &accepted, const QStringList &ignored) {
        Json body = Json::object();
        body["accepted_sync_ids"] = Json::array();
        for (const QString &id : accepted)
            body["accepted_sync_ids"].push_back(id.toStdString());
        body["ignored_sync_ids"] = Json::array();
        for (const QString &id : ignored)
            body["ignored_sync_ids"].push_back(id.toStdString());
        body["next_cursor"] = 1;
        return writeJsonUtf8(body);
    };
    struct Case {
        const char *name;
        std::string body;
    };
    // Two ids are sent. The first and third answers also hold two entries, so comparing counts
    // would not catch them; the last names both ids but puts the second in both lists.
    const Case cases[] = {
        {"an id twice", answer({first, first}, {})},
        {"one missing", answer({first}, {})},
        {"one not sent", answer({first, u"not-sent"_s}, {})},
        {"accepted and ignored", answer({first, second}, {second})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the rows failed and with a retry time. Without this reset the
        // next run could pass them over, and the check for one attempt would not start from zero.
        device.db.execute(u"UPDATE sync_outbox SET state = 'pending', attempt_count = 0, next_attempt_at = NULL"_s);
        server.script("POST", "/v1/sync/push", {.body = c.body});
        EXPECT_EQ(failureMessage([&] { device.sync(); }), u"Push sonucu gönderilen sync kimlikleriyle tam eşleşmeli."_s);
        EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'failed' AND attempt_count = 1"_s), 2);
        EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts"_s), 0);
    }
}

// The wait comes from Retry-After and is kept between 1 and 3600 seconds: 0 becomes 1, 7200
// becomes 3600, and a missing header gives 30. Until it is over, a run is refused before it sends
// any sync request.
TEST_F(EnginePushTest, ARateLimitedPushHoldsTheNextRunsBackForItsClampedWait)
{
    struct Case {
        std::optional<std::string> retryAfter;
        qint64 seconds;
    };
    for (const Case &c : {Case{std::nullopt, 30}, Case{"0", 1}, Case{"7200", 3600}}) {
        SCOPED_TRACE(c.retryAfter.value_or("none"));
        // The cooldown saved by the previous case would refuse this run before it reached the
        // scripted 429.
        device.db.execute(u"DELETE FROM app_settings WHERE key = 'orvel_cloud_sync_cooldown_until'"_s);
        device.db.execute(u"UPDATE sync_outbox SET state = 'pending', next_attempt_at = NULL"_s);
        device.addTask(u"Sınırda"_s);
        ScriptedAnswer limited{.status = 429, .body = R"({"detail":"Çok fazla istek."})"};
        if (c.retryAfter)
            limited.headers = {{"Retry-After", *c.retryAfter}};
        server.script("POST", "/v1/sync/push", limited);
        const Instant before = Instant::now().toUtc();
        EXPECT_THROW(device.sync(), SyncHttpException);
        const Instant until = Instant::parse(device.setting(u"orvel_cloud_sync_cooldown_until"_s));
        // The cooldown is counted from when the answer is handled, a little after the time noted
        // here, hence the tolerance of two seconds.
        EXPECT_NEAR(double(before.secondsUntil(until)), double(c.seconds), 2.0);
        // Rate limited entries wait without counting an attempt.
        EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'failed' AND attempt_count > 0"_s), 0);

        // The log is emptied so that the zero below speaks for the refused run alone and not for
        // the push that was rate limited.
        server.clearRequests();
        // The error is kept as an exception_ptr because the presentation takes it in that form and
        // derives the code from it.
        std::exception_ptr refused;
        try {
            device.sync();
        } catch (...) {
            refused = std::current_exception();
        }
        EXPECT_EQ(syncRequests(), 0);
        EXPECT_EQ(SyncFailurePresentation::fromError(refused).code(), u"SYNC-COOLDOWN"_s);
    }
}

TEST_F(EnginePushTest, ACooldownInTheFutureRefusesAndOneInThePastIsCleared)
{
    device.addTask(u"Bekleyen"_s);
    device.outbox.saveSyncCooldown(Instant::now().toUtc().addSeconds(2));
    EXPECT_THROW(device.sync(), SyncCooldownException);
    EXPECT_EQ(syncRequests(), 0);
    // A refusal touches nothing in the queue: the entry is neither claimed nor marked as failed.
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'pending'"_s), 1);

    // Moving the stored time one second into the past stands in for waiting, so the test need not
    // sleep.
    device.db.execute(u"UPDATE app_settings SET value = ? WHERE key = 'orvel_cloud_sync_cooldown_until'"_s,
                      {Instant::now().toUtc().addSeconds(-1).toIsoString()});
    EXPECT_EQ(device.sync().pushed, 1);
    // The run deletes the expired setting instead of leaving it to be compared again by later
    // runs.
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM app_settings WHERE key = 'orvel_cloud_sync_cooldown_until'"_s), 0);
}

// A push of several batches over kept-alive connections that the server closes between runs,
// with a 503 for the batch that holds a task and its first time entry: nothing is pushed twice
// or lost, and the failed batch, sent again after its retry time, keeps its order.
TEST(PushThroughAnUnreliableServer, ClosedConnectionsAndAFailedMiddleBatchKeepTheOrderAndLoseNothing)
{
    QTemporaryDir serverDirectory;
    SyncTestServer server(serverDirectory.path());
    // Two rows per claim split the queue into Bir and İki, then Üç and its first entry, then the
    // second entry alone.
    SyncedDevice device(server, u"kesik@example.test"_s, true, SyncEngineLimits{.claimLimit = 2});
    device.skipInitialSnapshot(1);
    std::vector<qint64> tasks;
    for (const QString &title : {u"Bir"_s, u"İki"_s, u"Üç"_s})
        tasks.push_back(*device.addTask(title).id());
    // Both entries belong to the last task, so the middle batch holds a parent with its child, and
    // a child of the same task follows in the next one.
    for (const QString &started : {u"2026-01-01T09:00:00.000Z"_s, u"2026-01-01T10:00:00.000Z"_s})
        device.db.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                          u"VALUES (?, ?, ?, 600)"_s,
                          {tasks.back(), started, Instant::parse(started).addSeconds(600).toIsoString()});
    std::atomic<int> pushes = 0;
    // The observer runs before the server picks its answer, so the 503 scripted here meets this
    // very request, the second push. Later pushes count past 2 and are answered normally.
    server.setRequestObserver([&](const RecordedRequest &request) {
        if (request.path == "/v1/sync/push" && ++pushes == 2)
            server.script("POST", "/v1/sync/push", ScriptedAnswer{.status = 503, .body = R"({"detail":"Bakımda."})"});
    });

    EXPECT_THROW(device.sync(), SyncHttpException);
    // The two failed rows are Üç and its first entry; the first batch was acknowledged before the
    // error ended the run.
    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'failed'"_s), 2);
    // The failed batch waits for its retry time while the rest of the queue goes on.
    for (const int expected : {1, 0}) {
        server.closeConnections();
        EXPECT_EQ(device.sync().pushed, expected);
    }
    // Makes the failed rows due at once instead of waiting for their retry time.
    device.outbox.releaseRetryBackoff();
    server.closeConnections();
    EXPECT_EQ(device.sync().pushed, 2);

    EXPECT_EQ(device.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
    // The server's own database shows what it stored and in which order, which the device's empty
    // outbox alone cannot prove.
    SqlConnection log = SqlConnection::open(QDir(serverDirectory.path()).filePath(u"sync-server.sqlite"_s));
    std::vector<QString> order;
    for (const SqlRow &event : log.query(u"SELECT entity_type, entity_key FROM events ORDER BY id"_s))
        order.push_back(event.text(u"entity_type"_s) + u'/' + event.text(u"entity_key"_s));
    // Builds labels in the form of the event log, table name, slash and sync id, in the order in
    // which the rows were created.
    const auto syncIds = [&](const QString &table) {
        std::vector<QString> ids;
        for (const SqlRow &row : device.db.query(u"SELECT sync_id FROM "_s + table + u" ORDER BY id"_s))
            ids.push_back(table + u'/' + row.text(u"sync_id"_s));
        return ids;
    };
    const std::vector<QString> taskIds = syncIds(u"tasks"_s);
    const std::vector<QString> entryIds = syncIds(u"time_entries"_s);
    ASSERT_EQ(order.size(), 5u);
    // Five events with five distinct labels mean that nothing was stored twice; with five rows
    // created, nothing is missing either.
    EXPECT_EQ(std::set<QString>(order.begin(), order.end()).size(), 5u);
    const auto at = [&](const QString &label) { return std::ranges::find(order, label) - order.begin(); };
    // Order is checked inside each batch. The second entry is left out, since it went ahead of its
    // task while the failed batch was waiting.
    EXPECT_LT(at(taskIds[0]), at(taskIds[1]));
    EXPECT_LT(at(taskIds[2]), at(entryIds[0]));
    // Two batches, the one that failed, the entry that went on and the failed batch again.
    EXPECT_EQ(server.requestsTo("POST", "/v1/sync/push").size(), 4u);
}

TEST(PushBatch, PayloadsMustFitTheirOperation)
{
    const auto entry = [](SyncOperation operation, const QString &payload, bool canonical) {
        return SyncOutboxEntry({.id = 7, .entityType = u"tasks"_s, .entityKey = u"k"_s, .operation = operation,
                                .payloadJson = payload, .requestId = u"r"_s, .payloadIsCanonical = canonical});
    };
    struct Case {
        SyncOperation operation;
        const char16_t *payload;
        bool canonical;
        const char16_t *message; // empty when accepted
    };
    // A canonical upsert payload is taken without parsing, which is why the broken text passes
    // there and fails below without the flag. A delete is held to null with or without it.
    const Case cases[] = {
        {SyncOperation::remove, u"{}", true, u"Delete outbox 7 payload değeri null olmalı."},
        {SyncOperation::remove, u"null", true, u""},
        {SyncOperation::remove, u"{}", false, u"Delete outbox 7 payload değeri null olmalı."},
        {SyncOperation::upsert, u"[1]", false, u"Upsert outbox 7 payload değeri JSON nesnesi olmalı."},
        {SyncOperation::upsert, u"{\"a\":1}", false, u""},
        {SyncOperation::upsert, u"{bozuk", true, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.payload).toStdString());
        const QString message = failureMessage(
            [&] { detail::decodeOutboxPayload(entry(c.operation, QString::fromUtf16(c.payload), c.canonical)); });
        EXPECT_EQ(message, *c.message ? QString::fromUtf16(c.message) : u"<no failure>"_s);
    }
    // Just the start of the message is compared, as the text after the colon gives the details of
    // the parse error.
    EXPECT_TRUE(failureMessage([&] { detail::decodeOutboxPayload(entry(SyncOperation::upsert, u"{bozuk"_s, false)); })
                    .startsWith(u"Outbox 7 payload JSON olarak çözülemedi: "_s));
    // A request id made of spaces counts as missing.
    EXPECT_EQ(failureMessage([&] {
                  detail::requiredRequestId(SyncOutboxEntry({.id = 9, .requestId = u"  "_s}));
              }),
              u"Outbox 9 için kalıcı requestId bulunamadı."_s);
}

// The first entry is taken even when it is over the budget by itself; otherwise an entry of
// 400,000 bytes could never leave the queue. From the second entry on, the running total has to
// stay within the limit.
TEST(PushBatch, AnOversizedEntryTravelsAloneAndTheBudgetCutsTheRest)
{
    const auto entry = [](qsizetype payloadBytes) {
        return SyncOutboxEntry({.entityType = u"notes"_s, .entityKey = u"k"_s, .payloadJson = QString(payloadBytes, u'x')});
    };
    // 1024 + (payload + 5 + 1 + 512) per entry against 393,216 bytes.
    EXPECT_EQ(detail::requestSizedPrefixLength({entry(400000), entry(10)}, 393216), 1u);
    EXPECT_EQ(detail::requestSizedPrefixLength({entry(10), entry(400000)}, 393216), 1u);
    // 1024 + 2 × (195,000 + 518) = 392,060, which fits.
    EXPECT_EQ(detail::requestSizedPrefixLength({entry(195000), entry(195000)}, 393216), 2u);
    // 1024 + 195,518 + 196,718 = 393,260, which is 44 bytes over, so the second entry waits.
    EXPECT_EQ(detail::requestSizedPrefixLength({entry(195000), entry(196200)}, 393216), 1u);
}

// The budget counts a payload's bytes as UTF-8, as the request carries them.
TEST(PushBatch, TheBudgetCountsAPayloadInItsUtf8Bytes)
{
    // Together these two units are one emoji of four UTF-8 bytes. The last four payloads use them
    // unpaired or in reverse order, where counting has to agree with what toUtf8 writes for broken
    // text.
    const char16_t highSurrogate = 0xD83D;
    const char16_t lowSurrogate = 0xDE00;
    const QString payloads[] = {
        u"{\"t\":\"Görev çiçek\"}"_s,
        u"€ ₺ 漢字"_s,
        u"😀 ve 😀"_s,
        QString(QChar(highSurrogate)) + u"x"_s,
        u"x"_s + QChar(lowSurrogate),
        u"son"_s + QChar(highSurrogate),
        QString(QChar(lowSurrogate)) + QChar(highSurrogate),
    };
    for (const QString &payload : payloads) {
        SCOPED_TRACE(payload.toStdString());
        const SyncOutboxEntry first({.entityType = u"notes"_s, .entityKey = u"k"_s, .payloadJson = u"{}"_s});
        const SyncOutboxEntry second({.entityType = u"notes"_s, .entityKey = u"k"_s, .payloadJson = payload});
        // The exact size of both entries, where the 2 is the first payload "{}". For "€ ₺ 漢字", 6
        // UTF-16 units but 14 bytes, it is 1024 + 520 + 532 = 2076: a budget of 2076 takes both
        // and 2075 takes one.
        const qint64 both = 1024 + (2 + 5 + 1 + 512) + (payload.toUtf8().size() + 5 + 1 + 512);
        EXPECT_EQ(detail::requestSizedPrefixLength({first, second}, both), 2u);
        EXPECT_EQ(detail::requestSizedPrefixLength({first, second}, both - 1), 1u);
    }
}

} // namespace
} // namespace orvel::testing
