#include "synced_device.h"

#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

std::string title(SyncedDevice &device, const QString &syncId)
{
    return device.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {syncId}).toText().toStdString();
}

void retitle(SyncedDevice &device, const QString &syncId, const QString &newTitle)
{
    const qint64 id = device.db.value(u"SELECT id FROM tasks WHERE sync_id = ?"_s, {syncId}).toInteger();
    const Task opened = *device.tasks.findById(id);
    device.tasks.update(opened.copyWith({.title = newTitle}), opened);
}

// B renames a task, then A renames it a moment later; B's rename reaches the server between A's
// pull and A's push, so A's next page holds B's rename first and then A's own echo, whose
// receipt A holds. Applying B's rename changes A's row, so the echo no longer matches the local
// row: A must take its own version back from the echo, as the server's history ends with it,
// instead of keeping B's title as an echo checked against the row as the page found it.
TEST(OwnEchoInAPage, AnEchoAfterAnotherDevicesEditOfItsRowInTheSamePageRepairsTheRow)
{
    TwoSyncedDevices devices{u"yanki@example.test"_s};
    auto &[serverDirectory, server, email, a, b] = devices;

    const QString syncId = a.addTaskSyncId(u"Rapor"_s);
    a.sync();
    b.sync();
    ASSERT_EQ(title(b, syncId), "Rapor");

    retitle(b, syncId, u"B'nin başlığı"_s);
    std::this_thread::sleep_for(5ms); // A's change is the later one, even at millisecond precision
    retitle(a, syncId, u"A'nın başlığı"_s);

    ASSERT_TRUE(devices.syncAWhileBPushesBetweenItsPullAndPush());
    ASSERT_EQ(a.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts WHERE entity_type = 'tasks'"_s), 1);

    const SyncRunResult pulled = a.sync();
    EXPECT_EQ(pulled.pulled, 2);
    EXPECT_EQ(title(a, syncId), "A'nın başlığı");
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts WHERE entity_type = 'tasks'"_s), 0);
    b.sync();
    EXPECT_EQ(title(b, syncId), "A'nın başlığı");
    for (SyncedDevice *device : {&a, &b})
        EXPECT_EQ(device->count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
}

} // namespace
} // namespace orvel::testing
