#include "../apply/snapshot_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

// The push of a task's upsert dies after its claim; the task is then deleted here and the
// delete pushed and accepted while the dead push's lease still runs.
QString taskWhoseDeleteOvertookItsLeasedUpsert(ApplyStoreFixture &f)
{
    const QString syncId = f.localTask(u"Rapor"_s, true);
    EXPECT_EQ(f.store.claim(100, seconds(300)).entries.size(), 1u);
    f.db.execute(u"DELETE FROM tasks WHERE sync_id = ?"_s, {syncId});
    f.now = f.now.addSeconds(10);
    f.store.resetInFlight();
    const SyncOutboxClaim next = f.store.claim(100, seconds(300));
    EXPECT_EQ(next.entries.size(), 1u);
    EXPECT_EQ(next.entries.front().operation(), SyncOperation::remove);
    f.store.acknowledgeClaim(next.claimToken, {next.entries.front().id()}, u"req-delete"_s, {});
    EXPECT_EQ(f.recordRows(syncId), "upsert/in_flight");
    return syncId;
}

} // namespace

// The device stopped pulling for good: the leased upsert outlived its record, became a
// failed row once its lease ended, and every later change of the task from another device
// failed its page on that upsert's missing row.
TEST(OrphanedLeaseRecovery, ALeasedUpsertOvertakenByItsAcceptedDeleteIsRetiredAndPullsGoOn)
{
    ApplyStoreFixture f;
    const QString syncId = taskWhoseDeleteOvertookItsLeasedUpsert(f);
    f.now = f.now.addSeconds(300);
    f.store.resetInFlight();
    EXPECT_EQ(f.recordRows(syncId), "");

    f.apply.applyPage(ApplyStoreFixture::page({ApplyStoreFixture::removal(u"tasks"_s, syncId, 7)}));
    EXPECT_EQ(f.serverCursor(), SqlValue(u"7"_s));
    EXPECT_EQ(f.store.claim(100, seconds(300)).entries.size(), 0u);
    EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
}

TEST(OrphanedLeaseRecovery, ALeasedUpsertWithANewerAcknowledgedChangeIsRetired)
{
    ApplyStoreFixture f;
    const QString syncId = f.localTask(u"Rapor"_s, true);
    f.db.execute(u"UPDATE sync_outbox SET changed_at = ?"_s, {f.now.toIsoString()});
    ASSERT_EQ(f.store.claim(100, seconds(300)).entries.size(), 1u);
    f.now = f.now.addSeconds(10);
    f.db.execute(u"UPDATE tasks SET title = 'Rapor 2' WHERE sync_id = ?"_s, {syncId});
    f.db.execute(u"UPDATE sync_outbox SET changed_at = ? WHERE state = 'pending'"_s, {f.now.toIsoString()});
    const SyncOutboxClaim edit = f.store.claim(100, seconds(300));
    ASSERT_EQ(edit.entries.size(), 1u);
    f.store.acknowledgeClaim(edit.claimToken, {edit.entries.front().id()}, u"req-edit"_s, {});

    f.now = f.now.addSeconds(300);
    f.store.resetInFlight();
    EXPECT_EQ(f.recordRows(syncId), "") << "the server has the newer title already";
}

TEST(OrphanedLeaseRecovery, ALeasedUpsertOfALiveRecordWithoutNewerChangeIsRetriedLater)
{
    ApplyStoreFixture f;
    const QString syncId = f.localTask(u"Rapor"_s, true);
    ASSERT_EQ(f.store.claim(100, seconds(300)).entries.size(), 1u);
    f.now = f.now.addSeconds(300);
    f.store.resetInFlight();
    EXPECT_EQ(f.recordRows(syncId), "upsert/failed");
}

// A queued upsert whose local row is gone has no local side to record: the conflict is kept
// with a null local payload and the remote change goes on as for any older local intent, in a
// pulled page and in a snapshot alike.
TEST(OrphanedLeaseRecovery, AConflictWithAQueuedUpsertWhoseRowIsGoneRecordsNoLocalPayload)
{
    enum class Via { page, snapshot };
    struct Case {
        const char *name;
        bool remoteDelete;
        Via via;
        const char *resolution;
        const char *cursor;
    } cases[] = {
        {"a pulled delete", true, Via::page, "remote_delete_won", "3"},
        {"a pulled upsert", false, Via::page, "remote_won", "3"},
        {"a snapshot's upsert", false, Via::snapshot, "remote_won", "42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotFixture f;
        const QString syncId = u"5d8f2f9e-6c1f-4a59-9a55-3a9e1f0c7b21"_s;
        f.queue(u"tasks"_s, syncId, u"upsert"_s, u"2024-05-01T09:00:00.000Z"_s);
        f.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 1"_s);
        const SyncChange change =
            c.remoteDelete ? ApplyStoreFixture::removal(u"tasks"_s, syncId, 3)
                           : ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(syncId, u"Uzak"_s), 3);

        if (c.via == Via::page) {
            f.apply.applyPage(ApplyStoreFixture::page({change}));
        } else {
            f.stage({{change}});
            f.apply.finalizeSnapshot(f.start);
        }

        EXPECT_EQ(f.serverCursor(), SqlValue(QString::fromLatin1(c.cursor)));
        EXPECT_EQ(f.recordRows(syncId), "");
        const std::vector<SqlRow> conflicts = f.db.query(u"SELECT * FROM sync_conflicts"_s);
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts.front().text(u"resolution"_s), QString::fromLatin1(c.resolution));
        EXPECT_EQ(conflicts.front().text(u"local_operation"_s), u"upsert"_s);
        EXPECT_EQ(conflicts.front().text(u"local_payload_json"_s), u"null"_s);
        EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM tasks WHERE sync_id = ?"_s, {syncId}), c.remoteDelete ? 0 : 1);
    }
}
