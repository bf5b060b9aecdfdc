/*
 * Lets two client processes edit and sync at once against one test server that drops, delays,
 * repeats and rate limits, while clients are killed at random moments. A client run works in its
 * device's directory, where edits.tsv lists the edits made; the loop counts that list to see how
 * much is left, and the final checks read it as what must have survived. Once the faults are off,
 * the devices sync in turns and their databases are compared with each other, with that list and
 * with a third, fresh device.
 */
#include "synced_device.h"

#include "support/sync_server/canonical_sync_rows.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

// A longer run: ORVEL_SYNC_FAULT_EDITS edits per device (300 by default) and its seed in
// ORVEL_SYNC_FAULT_SEED.
int environmentNumber(const char *name, int fallback)
{
    // A variable that is unset or not a whole number leaves ok false and gives the fallback; an
    // explicit 0 is kept as 0.
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// One line of edits.tsv, its fields in column order. The marker is the text later searched for in
// payloads, and the action is read below as create, create@ with a sync id, rename or delete.
struct Edit {
    QString marker;
    QString type;
    QString action;
    QString syncId;
};

std::vector<Edit> editsOf(const QString &directory)
{
    QFile file(QDir(directory).filePath(u"edits.tsv"_s));
    std::vector<Edit> edits;
    // No file yet means no edits, which is what the main loop meets before the first clients have
    // run.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return edits;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(line).split(u'\t');
        // Passes over the empty piece after the last newline and a line with fewer than three
        // tabs.
        if (parts.size() == 4)
            edits.push_back({parts[0], parts[1], parts[2], parts[3]});
    }
    return edits;
}

// A data directory of its own whose database the test opens after the client processes ended.
struct DeviceDirectory {
    QTemporaryDir directory;
    // ORVEL_SYNC_FAULT_KEEP=1 keeps the directories of a failed run for a look at its files.
    DeviceDirectory() { directory.setAutoRemove(qEnvironmentVariable("ORVEL_SYNC_FAULT_KEEP") != u"1"_s); }
    QString path() const { return directory.path(); }
    std::set<QString> canonicalRows()
    {
        // The variable belongs to the whole test process and several directories take turns in it,
        // so it is set again before each opening.
        qputenv("ORVEL_DATA_DIR", path().toLocal8Bit());
        AppDatabase database(DatabaseMigrations::schema());
        // The qualifier is needed: inside this method the plain name would find the member, not
        // the free function.
        std::set<QString> rows = testing::canonicalRows(database);
        database.close();
        return rows;
    }
    std::vector<SqlRow> query(const QString &sql)
    {
        qputenv("ORVEL_DATA_DIR", path().toLocal8Bit());
        AppDatabase database(DatabaseMigrations::schema());
        auto rows = database.exclusive([&](SqlConnection &db) { return db.query(sql); });
        database.close();
        return rows;
    }
};

class TwoDevicesThroughFaults : public ::testing::Test {
protected:
    // The order of these members matters: the server is built from the directory's path, and being
    // declared later it is destroyed before the directory is removed.
    QTemporaryDir serverDirectory;
    SyncTestServer server{serverDirectory.path()};
    QString certificateFile = serverDirectory.filePath(u"server.pem"_s);
    const QString email = u"iki-cihaz@example.test"_s;

    TwoDevicesThroughFaults()
    {
        // The clients are separate processes and get the certificate as a file path, so it has to
        // be written and closed before the first of them starts.
        QFile pem(certificateFile);
        pem.open(QIODevice::WriteOnly);
        pem.write(server.certificatePem());
        pem.close();
        OrvelSyncTransport transport(QUrl(server.baseUrl()), SyncTransportSeam{server.certificatePem()});
        const SyncRegistration registration =
            transport.startRegistration(email, kSyncPassword, u"registrar"_s, u"Orvel Windows"_s, true, true);
        transport.confirmRegistration(registration.registrationId,
                                      server.store().registrationCode(registration.registrationId));
    }

    // The client reads its arguments by position, with the mode words last: "edit", a seed and a
    // number of edits, or "sync" and a number.
    std::unique_ptr<QProcess> start(const DeviceDirectory &device, const QString &label, qint64 later,
                                    const QStringList &mode)
    {
        auto process = std::make_unique<QProcess>();
        // Both output streams land in one, so the readAll() in a failure message shows everything
        // the client printed.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(ORVEL_SYNC_CLIENT_PATH),
                       QStringList{device.path(), server.baseUrl(), certificateFile, email, label,
                                   QString::number(later)}
                           + mode);
        // An ASSERT cannot stand here, because it returns without a value and this function
        // returns the process.
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }
};

TEST_F(TwoDevicesThroughFaults, StayEqualAndLoseNoEditThroughDropsRepeatsRateLimitsAndKills)
{
    // The seed drives the server's faults, the clients' edits and the kills. It is printed at the
    // start and the end so a run can be repeated with the same choices, though the timing between
    // processes still varies.
    const quint32 seed = quint32(environmentNumber("ORVEL_SYNC_FAULT_SEED", 20261217));
    const int editsPerDevice = environmentNumber("ORVEL_SYNC_FAULT_EDITS", 300);
    const int killsWanted = 20;
    std::printf("seed %u, %d edits per device\n", seed, editsPerDevice);
    serverDirectory.setAutoRemove(qEnvironmentVariable("ORVEL_SYNC_FAULT_KEEP") != u"1"_s);
    server.setRandomFaults(RandomSyncFaults{seed, 30ms, 0.03, 0.10});
    server.store().setPullPageFaults(PullPageFaults{seed, 0.05, 0.05});

    DeviceDirectory devices[2];
    std::printf("A in %s, B in %s\n", qPrintable(devices[0].path()), qPrintable(devices[1].path()));
    const QString labels[2] = {u"A"_s, u"B"_s};
    // Seconds handed to each client start, kept per device and only ever raised: a device killed
    // twice is started with 602.
    qint64 later[2] = {0, 0};
    int started[2] = {0, 0};
    int kills = 0;
    QRandomGenerator random(seed);
    // Both devices edit and sync at the same time; now and then one is killed at a random point
    // and started again later.
    // Once a device has made its edits it goes on syncing until all the kills have happened.
    while (int(editsOf(devices[0].path()).size()) < editsPerDevice
           || int(editsOf(devices[1].path()).size()) < editsPerDevice || kills < killsWanted) {
        std::unique_ptr<QProcess> running[2];
        for (int d = 0; d < 2; ++d) {
            // Counted from the file and not from what was asked for, so edits a killed client had
            // already written are not made again. With 290 of 300 present, the next run is asked
            // for 10.
            const int missing = editsPerDevice - int(editsOf(devices[d].path()).size());
            // Each edit run gets a seed of its own: A's third run uses seed * 31 + 2 and B's third
            // seed * 31 + 1002. The two ranges stay apart while a device has fewer than 1000 edit
            // runs.
            running[d] = start(devices[d], labels[d], later[d],
                               missing > 0 ? QStringList{u"edit"_s, QString::number(seed * 31 + d * 1000 + started[d]++),
                                                         QString::number(std::min(missing, 20))}
                                           : QStringList{u"sync"_s, u"3"_s});
        }
        const int victim = kills < killsWanted ? int(random.bounded(2)) : 2; // 2: nobody
        if (victim < 2 && running[victim]) {
            // Waits 150 to 849 milliseconds, so the kill falls at varying points of the client's
            // work.
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + random.bounded(700)));
            // A round without a kill is not counted, and the loop goes on until the number is
            // reached. At most one client dies per round, so 20 kills take at least 20 rounds.
            if (running[victim]->state() == QProcess::Running) {
                ::kill(pid_t(running[victim]->processId()), SIGKILL);
                ++kills;
                later[victim] += 301; // started again once the killed push's claims ran out
            }
        }
        for (auto &process : running) {
            if (process) {
                // Both clients must be gone before the next round counts their edits and starts
                // new processes on the same directories. Exit codes are not checked here, since a
                // killed client cannot end normally.
                ASSERT_TRUE(process->waitForFinished(120000)) << process->readAll().toStdString();
            }
        }
    }
    EXPECT_EQ(kills, killsWanted);
    // Taken before the faults are switched off, so the closing summary describes the faulty phase.
    const SyncFaultCounts faults = server.faultCounts();
    const PullPageFaultCounts pageFaults = server.store().pullPageFaultCounts();

    // The faults stop; each device syncs twice, in turns, so each sees the other's last pushes.
    server.setRandomFaults(std::nullopt);
    server.store().setPullPageFaults(std::nullopt);
    for (int round = 0; round < 4; ++round) {
        // The turns are A, B, A, B, one process at a time: A's second turn can fetch what B pushed
        // in its first, and B's second what A pushed after that.
        const int d = round % 2;
        later[d] += 5; // past a rate limit the last faulty answer asked for
        const std::unique_ptr<QProcess> sync = start(devices[d], labels[d], later[d], {u"sync"_s, u"2"_s});
        ASSERT_TRUE(sync->waitForFinished(120000));
        EXPECT_EQ(sync->exitCode(), 0) << labels[d].toStdString() << ": " << sync->readAll().toStdString();
    }

    const std::set<QString> onA = devices[0].canonicalRows();
    const std::set<QString> onB = devices[1].canonicalRows();
    // Two empty databases would also be equal, so the comparison below needs a floor.
    EXPECT_GT(onA.size(), 100u);
    EXPECT_TRUE(onA == onB) << "only on A: " << firstDifferences(onA, onB) << "\nonly on B: " << firstDifferences(onB, onA);
    for (const QString &row : onA)
        EXPECT_FALSE(row.contains(u"\trefused: "_s)) << row.toStdString();

    // Every edit is there, unless a later one of either device replaced or removed its row, or
    // it stands in sync_conflicts with its payload.
    std::vector<Edit> edits = editsOf(devices[0].path());
    const std::vector<Edit> editsOnB = editsOf(devices[1].path());
    edits.insert(edits.end(), editsOnB.begin(), editsOnB.end());
    // Ids from both devices go into the same sets, because a delete or rename on B also excuses a
    // creation on A.
    std::set<QString> deleted;
    std::set<QString> renamed;
    for (const Edit &edit : edits) {
        if (edit.action == u"delete"_s)
            deleted.insert(edit.syncId);
        if (edit.action == u"rename"_s)
            renamed.insert(edit.syncId);
    }
    QString conflictPayloads;
    int conflicts = 0;
    for (DeviceDirectory &device : devices)
        for (const SqlRow &row : device.query(u"SELECT local_payload_json FROM sync_conflicts"_s)) {
            conflictPayloads += row.text(u"local_payload_json"_s);
            ++conflicts;
        }
    std::map<QString, QString> rowsByKey; // type TAB sync id -> payload
    // The first two fields form the key and the rest stays whole, even with tabs in it: tasks TAB
    // k1 TAB payload is stored under tasks TAB k1.
    for (const QString &row : onA)
        rowsByKey[row.section(u'\t', 0, 1)] = row.section(u'\t', 2);
    int checked = 0;
    for (const Edit &edit : edits) {
        // Only creations are checked, and not those whose row was deleted. For "create@k9" the
        // part after the seven characters of "create@" is k9, and the creation is also skipped
        // when k9 was deleted.
        if (!edit.action.startsWith(u"create"_s) || deleted.count(edit.syncId)
            || (edit.action.startsWith(u"create@"_s) && deleted.count(edit.action.mid(7))))
            continue;
        SCOPED_TRACE(edit.marker.toStdString());
        const auto found = rowsByKey.find(edit.type + u'\t' + edit.syncId);
        // A renamed row need not hold its first marker any more, and a time entry is accepted by
        // its presence alone; for other rows the payload must contain the marker.
        const bool present = found != rowsByKey.end()
                             && (renamed.count(edit.syncId) || edit.type == u"time_entries"_s
                                 || found->second.contains(edit.marker));
        EXPECT_TRUE(present || conflictPayloads.contains(edit.marker));
        ++checked;
    }

    // A third device restored from a snapshot equals them.
    DeviceDirectory third;
    // A single sync run has to bring the empty directory to the full state. It gets A's time
    // offset, which by now includes A's kills.
    const std::unique_ptr<QProcess> restore = start(third, u"C"_s, later[0], {u"sync"_s, u"1"_s});
    ASSERT_TRUE(restore->waitForFinished(120000));
    EXPECT_EQ(restore->exitCode(), 0) << restore->readAll().toStdString();
    const std::set<QString> onC = third.canonicalRows();
    EXPECT_TRUE(onC == onA) << "only on C: " << firstDifferences(onC, onA) << "\nonly on A: " << firstDifferences(onA, onC);

    // The list holds the edits of both devices, so A's share is found by subtracting B's.
    std::printf("edits %zu (A %zu, B %zu), creations checked %d, kills %d, dropped responses %d, rate limited %d, "
                "delayed %d, repeated changes %d, stale pages %d, conflicts %d, rows %zu, seed %u\n",
                edits.size(), edits.size() - editsOnB.size(), editsOnB.size(), checked, kills,
                faults.droppedAfterApplying, faults.rateLimited, faults.delayed, pageFaults.repeated, pageFaults.stale,
                conflicts, onA.size(), seed);
}

} // namespace
} // namespace orvel::testing
