/*
 * Sends a task and a time entry with zoneless times from a client process running in Istanbul,
 * then reads them back in two places. A reader in the test process looks at the payloads the
 * server holds, and a second client process in São Paulo pulls the rows into its own database.
 * Both must show the same UTC instants. The test opens a device's database itself only before or
 * after that device's client process runs.
 */
#include "process_device.h"

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

// The payload of the server's change of `syncId`.
Json serverPayloadOf(SyncedDevice &reader, const QString &syncId)
{
    // Reads from cursor 0 and returns the first match, which is enough here because each row is
    // inserted once and pushed once.
    for (const SyncChange &change : reader.transport->pull(reader.tokens.accessToken, 0, 500).changes)
        if (change.syncId == syncId)
            return change.payload;
    ADD_FAILURE() << "no change of " << syncId.toStdString();
    // ADD_FAILURE does not leave the function, so a value is still needed.
    return nullptr;
}

// A table name cannot be a bound parameter, so it is joined into the statement; the callers pass
// literals. The row must exist, since front() is taken unchecked.
QString syncIdOf(SqlConnection &db, const QString &table, qint64 id)
{
    return db.query(u"SELECT sync_id FROM "_s + table + u" WHERE id = ?"_s, {id}).front().text(u"sync_id"_s);
}

// A device in Istanbul stores the times it takes from its clock as wall time without a zone.
// They used to be sent as if that wall time were UTC, three hours late; they must reach the
// server and a device in another zone as the instants they are.
TEST(ZonedTimes, TimesStoredWithoutZoneInIstanbulArriveElsewhereAsTheSameInstants)
{
    QTemporaryDir serverDirectory;
    SyncTestServer server{serverDirectory.path()};
    const QString email = u"saat-dilimi@example.test"_s;
    SyncedDevice reader(server, email, true);
    ProcessDevice sender(server, email);
    ProcessDevice receiver(server, email);
    QString taskSyncId;
    QString entrySyncId;
    {
        // The stack lives only in this block, so it is gone before the client process starts on
        // the same device.
        const std::unique_ptr<SyncClientStack> first = sender.open();
        first->coordinator->syncOnce();
        first->database.exclusive([&](SqlConnection &db) {
            // The times carry neither Z nor an offset, which is what makes them wall times.
            const qint64 task = db.insert(u"tasks"_s, {{u"title"_s, u"Rapor"_s},
                                                       {u"created_at"_s, u"2024-03-01T10:00:00.000"_s},
                                                       {u"updated_at"_s, u"2024-03-01T10:00:00.000"_s}});
            const qint64 entry = db.insert(u"time_entries"_s, {{u"task_id"_s, task},
                                                               {u"started_at"_s, u"2024-03-01T10:00:00.000"_s},
                                                               {u"ended_at"_s, u"2024-03-01T10:25:00.000"_s},
                                                               {u"duration_seconds"_s, 1500}});
            // The inserts give no sync id, so it is read back from the stored rows.
            taskSyncId = syncIdOf(db, u"tasks"_s, task);
            entrySyncId = syncIdOf(db, u"time_entries"_s, entry);
        });
    }
    const std::unique_ptr<QProcess> push = sender.startSync(1, u"Europe/Istanbul"_s);
    ASSERT_TRUE(push->waitForFinished(30000));
    ASSERT_EQ(push->exitCode(), 0) << push->readAll().toStdString();

    const Json task = serverPayloadOf(reader, taskSyncId);
    const Json entry = serverPayloadOf(reader, entrySyncId);
    // Istanbul is three hours ahead of UTC, so 10:00 becomes 07:00 and the entry's end at 10:25
    // becomes 07:25. Sent as if it were UTC, the time would have stayed 10:00.
    EXPECT_EQ(task.value("created_at", ""), "2024-03-01T07:00:00.000Z");
    EXPECT_EQ(task.value("updated_at", ""), "2024-03-01T07:00:00.000Z");
    EXPECT_EQ(entry.value("started_at", ""), "2024-03-01T07:00:00.000Z");
    EXPECT_EQ(entry.value("ended_at", ""), "2024-03-01T07:25:00.000Z");

    // São Paulo is three hours behind UTC on this date, so a mix-up of local time and UTC on the
    // receiving side would also show as a shift.
    const std::unique_ptr<QProcess> pull = receiver.startSync(1, u"America/Sao_Paulo"_s);
    ASSERT_TRUE(pull->waitForFinished(30000));
    ASSERT_EQ(pull->exitCode(), 0) << pull->readAll().toStdString();
    const std::unique_ptr<SyncClientStack> received = receiver.open();
    // Parsing and converting to UTC compares instants, not the stored spelling. Each query names
    // its column "at" so that one lambda serves all four.
    const auto storedInstant = [&](const QString &sql, const QString &syncId) {
        const QString text = received->database.exclusive(
            [&](SqlConnection &db) { return db.query(sql, {syncId}).front().text(u"at"_s); });
        return Instant::parse(text).toUtc().toIsoString().toStdString();
    };
    EXPECT_EQ(storedInstant(u"SELECT created_at AS at FROM tasks WHERE sync_id = ?"_s, taskSyncId), "2024-03-01T07:00:00.000Z");
    EXPECT_EQ(storedInstant(u"SELECT updated_at AS at FROM tasks WHERE sync_id = ?"_s, taskSyncId), "2024-03-01T07:00:00.000Z");
    EXPECT_EQ(storedInstant(u"SELECT started_at AS at FROM time_entries WHERE sync_id = ?"_s, entrySyncId),
              "2024-03-01T07:00:00.000Z");
    EXPECT_EQ(storedInstant(u"SELECT ended_at AS at FROM time_entries WHERE sync_id = ?"_s, entrySyncId),
              "2024-03-01T07:25:00.000Z");
}

} // namespace
} // namespace orvel::testing
