#include "synced_device.h"

#include "core/utils/uuid.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

const SyncChange &firstChangeOf(const std::vector<SyncChange> &history, const QString &syncId)
{
    return *std::find_if(history.begin(), history.end(), [&](const SyncChange &change) { return change.syncId == syncId; });
}

const SyncChange &lastChangeOf(const std::vector<SyncChange> &history, const QString &syncId)
{
    return *std::find_if(history.rbegin(), history.rend(), [&](const SyncChange &change) { return change.syncId == syncId; });
}

// A device's push can send an occurrence before its series (a killed push still held the
// series' claim), and the series and the occurrence's completion follow in a later push. A
// device pulling all three in one page applies the first occurrence change only in a later pass,
// once the series is there: it must not take the completed occurrence back to active.
TEST(ChangesWaitingInAPage, AnOlderChangeWaitingForItsSeriesDoesNotUndoTheNewerOne)
{
    TwoSyncedDevices devices{u"sira@example.test"_s};
    auto &[serverDirectory, server, email, a, b] = devices;
    SqliteTaskRecurrenceRepository recurrences(a.db.database());
    const Task first = recurrences.createSeries(
        RecurrenceSchedule(Instant::local(2026, 12, 12), RecurrenceFrequency::daily, 1),
        TaskRecurrenceTemplate(TaskRecurrenceTemplateFields{.title = u"Sulama"_s}));
    const QString occurrence = a.db.value(u"SELECT sync_id FROM tasks WHERE id = ?"_s, {*first.id()}).toText();
    const QString series = a.db.value(u"SELECT sync_id FROM task_recurrence_series"_s).toText();
    a.sync();
    recurrences.completeOccurrence(*first.id());
    a.sync();

    const SyncPullResult history = a.transport->pull(a.tokens.accessToken, 0, 500);
    const SyncChange &active = firstChangeOf(history.changes, occurrence);
    const SyncChange &completed = lastChangeOf(history.changes, occurrence);
    ASSERT_EQ(active.payload["status"], "active");
    ASSERT_EQ(completed.payload["status"], "completed");
    std::vector<SyncMutation> pushed;
    Instant at = Instant::now();
    for (const SyncChange *change : {&active, &lastChangeOf(history.changes, series), &completed}) {
        at = at.addMicroseconds(1000);
        pushed.push_back({change->syncId, change->entityType, change->entityKey, change->operation, at, change->payload,
                          writeJson(change->payload)});
    }
    a.transport->push(a.tokens.accessToken, newUuidV4(), a.tokens.deviceId, pushed);

    b.skipInitialSnapshot(history.nextCursor);
    const SyncRunResult run = b.sync();
    EXPECT_EQ(run.pulled, 3);
    EXPECT_EQ(b.db.value(u"SELECT status FROM tasks WHERE sync_id = ?"_s, {occurrence}).toText().toStdString(), "completed");
    EXPECT_EQ(b.count(u"SELECT COUNT(*) FROM task_recurrence_series"_s), 1);
}

} // namespace
} // namespace orvel::testing
