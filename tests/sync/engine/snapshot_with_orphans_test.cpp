#include "synced_device.h"

#include "support/sync_server/canonical_sync_rows.h"

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

// B's push of a task failed and waits for its retry while the task's time entry, recorded
// later, goes out first. A meets the entry without its task, restores a snapshot that holds the
// entry alone and cannot apply it. Once B has pushed the task, A's next run must not stay stuck
// on that staged snapshot.
TEST(SnapshotWithOrphans, AFinishedSnapshotWhoseRecordsLackTheirParentsIsFetchedAnew)
{
    TwoSyncedDevices devices{u"sirasiz@example.test"_s};
    SyncedDevice &a = devices.a;
    SyncedDevice &b = devices.b;

    const Task task = b.addTask(u"Rapor"_s);
    b.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 1, "
                 u"next_attempt_at = '2999-01-01T00:00:00.000Z' WHERE entity_type = 'tasks'"_s);
    b.db.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                 u"VALUES (?, '2026-11-02T09:00:00.000Z', '2026-11-02T09:30:00.000Z', 1800)"_s,
                 {*task.id()});
    b.sync();

    EXPECT_TRUE(failureMessage([&] { a.sync(); }).startsWith(u"Snapshot ilişkileri çözülemedi"_s));
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM sync_snapshot_state"_s), 0);

    b.db.execute(u"UPDATE sync_outbox SET next_attempt_at = NULL"_s);
    b.sync();
    a.sync();
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM tasks WHERE title = 'Rapor'"_s), 1);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM time_entries t JOIN tasks k ON k.id = t.task_id "
                      u"WHERE k.title = 'Rapor' AND t.duration_seconds = 1800"_s),
              1);
}

// B deletes a task while A, which has not seen the delete yet, tracks time on it. B meets the
// entry without its task and restores a snapshot that still holds the task as it was before
// the delete, so the entry stays out with its task. A then completes the task, and that later
// change outlives B's delete: the task is back on B, and the entry must be alike on both, also
// when A's clock ran ahead of B's as the entry was stamped, so that B's delete of it cannot
// carry an earlier time.
TEST(SnapshotWithOrphans, AChildKeptOutWithItsDeletedTaskIsAlikeOnBothDevicesWhenTheTaskReturns)
{
    const struct {
        const char *name;
        int entryAheadSeconds;
    } cases[] = {{"the entry stamped before B's clock", 0}, {"the entry stamped an hour ahead of B's clock", 3600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TwoSyncedDevices devices{u"geri-gelen@example.test"_s};
        SyncedDevice &a = devices.a;
        SyncedDevice &b = devices.b;
        const Task task = b.addTask(u"Rapor"_s);
        b.sync();
        a.sync();
        const qint64 taskOnA = a.count(u"SELECT id FROM tasks WHERE title = 'Rapor'"_s);

        b.tasks.deleteTree(*task.id());
        // The delete waits for its retry, as after a failed push.
        b.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 1, "
                     u"next_attempt_at = '2999-01-01T00:00:00.000Z'"_s);
        a.db.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                     u"VALUES (?, '2026-11-02T09:00:00.000Z', '2026-11-02T09:30:00.000Z', 1800)"_s,
                     {taskOnA});
        a.db.execute(u"UPDATE sync_outbox SET changed_at = ? WHERE entity_type = 'time_entries'"_s,
                     {Instant::now().toUtc().addSeconds(c.entryAheadSeconds).toIsoString()});
        a.sync();
        b.sync();
        EXPECT_EQ(b.count(u"SELECT COUNT(*) FROM time_entries"_s), 0);

        a.tasks.setStatus(taskOnA, TaskStatus::completed);
        a.sync();
        b.outbox.releaseRetryBackoff();
        b.sync();
        a.sync();

        EXPECT_EQ(b.count(u"SELECT COUNT(*) FROM tasks WHERE title = 'Rapor' AND status = 'completed'"_s), 1);
        // The entry left with B's delete, as the entries B held did.
        EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM time_entries"_s), 0);
        const std::set<QString> onA = canonicalRows(a.db.database());
        const std::set<QString> onB = canonicalRows(b.db.database());
        EXPECT_TRUE(onA == onB) << "only on A: " << firstDifferences(onA, onB)
                                << "\nonly on B: " << firstDifferences(onB, onA);
    }
}

} // namespace
} // namespace orvel::testing
