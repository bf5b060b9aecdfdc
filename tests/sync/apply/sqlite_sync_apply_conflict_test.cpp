#include "apply_store_fixture.h"

#include <QRegularExpression>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

const QString kLocalEdit = u"2024-05-01T10:00:00.000000Z"_s;

// A local task with a queued edit at kLocalEdit and a failed retry of an older one.
QString taskWithQueuedEdits(ApplyStoreFixture &f)
{
    const QString syncId = f.localTask(u"Yerel"_s, true);
    f.db.execute(u"UPDATE sync_outbox SET changed_at = ?"_s, {kLocalEdit});
    f.db.execute(u"INSERT INTO sync_outbox (entity_type, entity_key, operation, state, changed_at, created_at) "
                 u"VALUES ('tasks', ?, 'upsert', 'failed', '2024-05-01T09:00:00.000Z', '2024-05-01T09:00:00.000Z')"_s,
                 {syncId});
    return syncId;
}

// The local task's one queued row pushed and acknowledged under "req-1", and the echo of that
// push as the server sends it back at `serverEventId`.
SyncChange acknowledgedTaskEcho(ApplyStoreFixture &f, const QString &syncId, qint64 serverEventId)
{
    const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
    EXPECT_EQ(claim.entries.size(), 1u);
    const SyncOutboxEntry &pushed = claim.entries.at(0);
    f.store.acknowledgeClaim(claim.claimToken, {pushed.id()}, u"req-1"_s, {});
    return {syncId, u"tasks"_s, syncId, u"upsert"_s, pushed.changedAt(), parseJson(pushed.payloadJson()),
            serverEventId, f.deviceId(), u"req-1"_s};
}

} // namespace

TEST(SqliteSyncApplyConflict, TheNewerSideWinsAndEveryConflictIsRecorded)
{
    struct Case {
        const char *name;
        bool remoteDelete;
        QString remoteChangedAt;
        QString resolution;
        int applied;
        int conflicts;
        qint64 queuedLeft;
        QString titleAfter; // "" when the task is gone
    } cases[] = {
        {"same instant keeps the local edit", false, u"2024-05-01T10:00:00.000Z"_s, u"local_pending"_s, 0, 1, 2, u"Yerel"_s},
        {"one microsecond later wins", false, u"2024-05-01T10:00:00.000001Z"_s, u"remote_won"_s, 1, 0, 0, u"Uzak"_s},
        {"a delete wins over a newer edit", true, u"2024-05-01T09:59:59.000Z"_s, u"remote_delete_won"_s, 1, 0, 0, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ApplyStoreFixture f;
        const QString syncId = taskWithQueuedEdits(f);
        const SyncChange change =
            c.remoteDelete ? ApplyStoreFixture::removal(u"tasks"_s, syncId, 1, c.remoteChangedAt)
                           : ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(syncId, u"Uzak"_s), 1,
                                                       c.remoteChangedAt);
        const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page({change}));

        EXPECT_EQ(result.appliedCount, c.applied);
        EXPECT_EQ(result.conflictCount, c.conflicts);
        EXPECT_EQ(f.db.outboxRows(), c.queuedLeft);
        EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {syncId}).isNull() ? u""_s
                      : f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {syncId}).toText(),
                  c.titleAfter);
        const std::vector<SqlRow> conflicts = f.db.query(u"SELECT * FROM sync_conflicts"_s);
        ASSERT_EQ(conflicts.size(), 1u);
        const SqlRow &conflict = conflicts.front();
        EXPECT_EQ(conflict.text(u"resolution"_s), c.resolution);
        EXPECT_EQ(conflict.text(u"local_operation"_s), u"upsert"_s);
        EXPECT_EQ(conflict.text(u"local_changed_at"_s), kLocalEdit);
        EXPECT_EQ(conflict.text(u"source_device_id"_s), kRemoteDevice);
        EXPECT_EQ(conflict.text(u"remote_changed_at"_s), Instant::parse(c.remoteChangedAt).toUtc().toIsoString());
        // The local side as the outbox would push it, even where the row itself is gone now.
        EXPECT_EQ(parseJson(conflict.text(u"local_payload_json"_s)).at("title"), "Yerel");
        EXPECT_EQ(conflict.text(u"remote_payload_json"_s),
                  c.remoteDelete ? u"null"_s : writeCanonicalJson(change.payload));
    }
}

TEST(SqliteSyncApplyConflict, APushStillInFlightFailsThePageWithItsLease)
{
    ApplyStoreFixture f;
    const QString syncId = f.localTask(u"Yerel"_s, true);
    f.store.claim(100, seconds(300));
    try {
        f.apply.applyPage(ApplyStoreFixture::page(
            {ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(syncId, u"Uzak"_s), 1)}));
        FAIL() << "applied";
    } catch (const detail::LiveLeaseException &error) {
        EXPECT_EQ(error.message(), u"tasks/"_s + syncId + u" pull sırasında hâlâ in-flight."_s);
        EXPECT_EQ(error.leaseUntil(), f.now.addSeconds(300));
    }
    EXPECT_EQ(f.db.value(u"SELECT state FROM sync_inbox_page"_s), SqlValue(u"failed"_s));
    EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {syncId}), SqlValue(u"Yerel"_s));
}

TEST(SqliteSyncApplyConflict, AnAcknowledgedOwnChangeComingBackIsCountedAsAnEcho)
{
    ApplyStoreFixture f;
    const QString syncId = f.localTask(u"Plan"_s, true);
    const SyncChange echo = acknowledgedTaskEcho(f, syncId, 1);
    const SqlValue digest = f.db.value(u"SELECT payload_sha256 FROM local_sync_ack_receipts WHERE request_id = 'req-1'"_s);
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(digest.toText()).hasMatch()) << digest.debugText().toStdString();
    const SqlRow before = f.db.query(u"SELECT * FROM tasks WHERE sync_id = ?"_s, {syncId}).front();

    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page({echo}));

    EXPECT_EQ(result.ownEchoCount, 1);
    EXPECT_EQ(result.appliedCount, 0);
    EXPECT_TRUE(result.touchedEntityTypes.isEmpty());
    EXPECT_EQ(f.rows(u"local_sync_ack_receipts"_s), 0);
    EXPECT_EQ(f.db.query(u"SELECT * FROM tasks WHERE sync_id = ?"_s, {syncId}).front(), before);
    EXPECT_EQ(f.rows(u"sync_conflicts"_s), 0);
}

// The echoes of one page are recognised together (one receipt read, one build of the local
// payloads), yet each is still tested against its own row as it stands: a row changed since its
// push with nothing queued (as a remote apply leaves it) takes the echo back, its neighbour stays.
TEST(SqliteSyncApplyConflict, AnEchoOfARowChangedSinceItsPushIsAppliedBesideTrueEchoesOfItsPage)
{
    ApplyStoreFixture f;
    const QString kept = f.localTask(u"Aynı kalan"_s, true);
    const QString changed = f.localTask(u"Gönderilen"_s, true);
    const QString last = f.localTask(u"Son"_s, true);
    const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
    ASSERT_EQ(claim.entries.size(), 3u);
    std::vector<qint64> ids;
    for (const SyncOutboxEntry &entry : claim.entries)
        ids.push_back(entry.id());
    f.store.acknowledgeClaim(claim.claimToken, ids, u"req-1"_s, {});
    f.db.execute(u"UPDATE tasks SET title = 'Sonradan' WHERE sync_id = ?"_s, {changed});
    f.clearOutbox();

    std::vector<SyncChange> echoes;
    for (const SyncOutboxEntry &pushed : claim.entries)
        echoes.push_back({pushed.entityKey(), u"tasks"_s, pushed.entityKey(), u"upsert"_s, pushed.changedAt(),
                          parseJson(pushed.payloadJson()), qint64(echoes.size() + 1), f.deviceId(), u"req-1"_s});
    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page(echoes));

    EXPECT_EQ(result.ownEchoCount, 2);
    EXPECT_EQ(result.appliedCount, 1);
    EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {changed}), SqlValue(u"Gönderilen"_s));
    EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {kept}), SqlValue(u"Aynı kalan"_s));
    EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {last}), SqlValue(u"Son"_s));
    EXPECT_EQ(f.rows(u"local_sync_ack_receipts"_s), 0);
    EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
}

// The page reads its echoes' queued local changes up front, yet a change decided after another
// one of the page sees the outbox that decision left: here a newer remote edit drops the queued
// local edit, so the echo of the older push that follows finds nothing queued, no longer matches
// the row and is applied, where the dropped edit would have kept it out as an own echo.
TEST(SqliteSyncApplyConflict, AnEchoIsDecidedAgainstTheQueueTheChangesBeforeItInItsPageLeft)
{
    ApplyStoreFixture f;
    const QString syncId = f.localTask(u"Gönderilen"_s, true);
    const SyncChange echo = acknowledgedTaskEcho(f, syncId, 2);
    f.db.execute(u"UPDATE tasks SET title = 'Yerel' WHERE sync_id = ?"_s, {syncId});
    ASSERT_EQ(f.rows(u"sync_outbox"_s), 1) << "the local edit is queued";

    const SyncChange remote = ApplyStoreFixture::upsert(
        u"tasks"_s, ApplyStoreFixture::taskPayload(syncId, u"Uzak"_s), 1, u"2030-01-01T00:00:00.000Z"_s);
    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page({remote, echo}));

    EXPECT_EQ(result.ownEchoCount, 0);
    EXPECT_EQ(result.appliedCount, 2);
    EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {syncId}), SqlValue(u"Gönderilen"_s));
    EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
    EXPECT_EQ(f.rows(u"local_sync_ack_receipts"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT resolution FROM sync_conflicts WHERE remote_event_id = 1"_s), SqlValue(u"remote_won"_s));
}

TEST(SqliteSyncApplyConflict, TheConflictTableKeepsItsNewestThousandRows)
{
    ApplyStoreFixture f;
    const QString syncId = f.localTask(u"Yerel"_s, true);
    f.db.execute(u"UPDATE sync_outbox SET changed_at = '2030-01-01T00:00:00.000Z'"_s);
    f.db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                 u"INSERT INTO sync_conflicts (remote_event_id, entity_type, entity_key, source_device_id, "
                 u"local_operation, local_payload_json, local_changed_at, remote_operation, remote_payload_json, "
                 u"remote_changed_at, resolution, created_at) SELECT i, 'tasks', 'old', 'd', 'upsert', '{}', 'x', "
                 u"'upsert', '{}', 'x', 'local_pending', 'x' FROM n"_s);
    const SyncChange change = ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(syncId, u"Uzak"_s), 1);
    f.apply.applyPage(ApplyStoreFixture::page({change}));

    EXPECT_EQ(f.rows(u"sync_conflicts"_s), 1000);
    EXPECT_EQ(f.db.value(u"SELECT MIN(remote_event_id) FROM sync_conflicts WHERE entity_key = 'old'"_s), SqlValue(2));
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_conflicts WHERE entity_key = ?"_s, {syncId}), 1);
}
