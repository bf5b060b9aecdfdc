#include "synced_device.h"

#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

std::string taskState(SyncedDevice &device, const QString &syncId)
{
    const std::vector<SqlRow> rows = device.db.query(u"SELECT title, status FROM tasks WHERE sync_id = ?"_s, {syncId});
    return (rows.empty() ? u"<none>"_s : rows.front().text(u"title"_s) + u'|' + rows.front().text(u"status"_s)).toStdString();
}

qint64 taskId(SyncedDevice &device, const QString &syncId)
{
    return device.db.value(u"SELECT id FROM tasks WHERE sync_id = ?"_s, {syncId}).toInteger();
}

// B deletes a task while A completes it a moment later; B's delete reaches the server between
// A's pull and A's push, so A's newer edit lands after the delete and the server keeps the
// task. Every device then pulls both events in one page and must end where the server's
// history ends: with the completed task, as a device restored from a snapshot has it.
TEST(EditAgainstADelete, ANewerEditPushedAfterAnotherDevicesDeleteKeepsTheRowOnEveryDevice)
{
    TwoSyncedDevices devices{u"yaris@example.test"_s};
    auto &[serverDirectory, server, email, a, b] = devices;

    const QString syncId = b.addTaskSyncId(u"Rapor"_s);
    b.sync();
    a.sync();
    ASSERT_EQ(taskState(a, syncId), "Rapor|active");

    b.tasks.deleteTree(taskId(b, syncId));
    std::this_thread::sleep_for(5ms); // A's change is the later one, even at millisecond precision
    a.tasks.setStatus(taskId(a, syncId), TaskStatus::completed);

    ASSERT_TRUE(devices.syncAWhileBPushesBetweenItsPullAndPush());
    // The server's history of the task: B's creation, B's delete, then A's newer edit.
    QStringList history;
    SqlConnection serverFile = SqlConnection::open(serverDirectory.filePath(u"sync-server.sqlite"_s));
    for (const SqlRow &event : serverFile.query(u"SELECT operation FROM events WHERE sync_id = ? ORDER BY id"_s, {syncId}))
        history << event.text(u"operation"_s);
    ASSERT_EQ(history, (QStringList{u"upsert"_s, u"delete"_s, u"upsert"_s}));

    for (SyncedDevice *device : {&b, &a})
        device->sync();
    SyncedDevice c{server, email, false};
    c.sync();

    EXPECT_EQ(taskState(c, syncId), "Rapor|completed");
    EXPECT_EQ(taskState(a, syncId), "Rapor|completed");
    EXPECT_EQ(taskState(b, syncId), "Rapor|completed");
    for (SyncedDevice *device : {&a, &b})
        EXPECT_EQ(device->count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
}

} // namespace
} // namespace orvel::testing
