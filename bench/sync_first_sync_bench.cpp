// A first sync through the loopback server: device A signs in holding 10,000 tasks and
// 100,000 time entries and pushes them all; device B signs in fresh and restores them from a
// snapshot. One run of each, timed by the wall clock; the process CPU time (the server's threads
// included) stands beside it, with the rows a second, the process's peak RSS after each half
// and the floor: the same rows inserted into a bare file in one transaction. The server's threads
// run in this process too; their CPU time stands apart in each half, so the client's share shows. The two devices
// must end with the same rows byte for byte, as the outbox would push them. Device B's file is
// made before its clock starts, as the program's first start makes it before any sign-in, and
// the time that took stands apart: the floor's schema is not timed either. Device A's file is
// open before its clock starts too (that time stands apart as well), and its clock stops after
// the last run, before the file closes.
// ORVEL_BENCH_FIRST_SYNC_TASKS sets another number of tasks (ten time entries each), for a
// quicker look or a larger one. ORVEL_BENCH_FIRST_SYNC_STATEMENTS=1 counts the statements and
// commits device A's writer runs in the push, gives them per 100 rows, and prints to standard
// error the time all of them took and the statements that took the most; timing each statement
// slows the push a little, so its wall and CPU time are not to be compared with a run without it.
// ORVEL_BENCH_FIRST_SYNC_PUSH_ONLY=1 stops after device A's half, with its floor beside it: a
// profile of the push then holds nothing else. Under valgrind's callgrind, started with
// --instr-atstart=no, only the sign-in and the runs that push are counted.
#include "bare_sqlite_floor.h"
#include "core/database/sqlite/sql_transaction.h"
#include "data/repositories/sqlite_task_repository.h"
#include "support/sync_server/canonical_sync_rows.h"
#include "support/sync_server/sync_client_stack.h"
#include "support/sync_server/sync_test_server.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace orvel::bench {
namespace {

using namespace Qt::StringLiterals;
using testing::SyncClientStack;
using testing::SyncTestServer;

constexpr int kEntriesPerTask = 10;
const QString kEmail = QStringLiteral("bench@example.test");
const QString kPassword = QStringLiteral("parola-uzun-12");

int taskCount()
{
    bool ok = false;
    const int tasks = qEnvironmentVariableIntValue("ORVEL_BENCH_FIRST_SYNC_TASKS", &ok);
    return ok && tasks > 0 ? tasks : 10000;
}

// The time of the first time entry; each later one starts 2,000 seconds after the one before.
Instant firstEntryStart()
{
    return Instant::local(2026, 1, 1);
}

// The statements one connection runs while it is traced, by their text, with their count and
// the time SQLite reports for each; a commit's time includes the checkpoint it may run.
class StatementProfile {
public:
    explicit StatementProfile(sqlite3 *connection) : _connection(connection)
    {
        sqlite3_trace_v2(_connection, SQLITE_TRACE_PROFILE, &StatementProfile::onProfile, this);
    }
    ~StatementProfile() { sqlite3_trace_v2(_connection, 0, nullptr, nullptr); }
    StatementProfile(const StatementProfile &) = delete;
    StatementProfile &operator=(const StatementProfile &) = delete;

    qint64 statements() const { return _statements; }
    qint64 commits() const
    {
        const auto commit = _byText.find("COMMIT");
        return commit == _byText.end() ? 0 : commit->second.count;
    }
    void printSlowest(int shown) const
    {
        std::vector<std::pair<std::string, Totals>> sorted(_byText.begin(), _byText.end());
        std::ranges::sort(sorted, [](const auto &a, const auto &b) { return a.second.nanoseconds > b.second.nanoseconds; });
        qint64 total = 0;
        for (const auto &entry : sorted)
            total += entry.second.nanoseconds;
        std::fprintf(stderr, "%9.1f ms in all statements\n", double(total) / 1e6);
        for (int i = 0; i < shown && i < int(sorted.size()); ++i)
            std::fprintf(stderr, "%9.1f ms %7lld x  %.160s\n", double(sorted[i].second.nanoseconds) / 1e6,
                         static_cast<long long>(sorted[i].second.count), sorted[i].first.c_str());
    }

private:
    struct Totals {
        qint64 count = 0;
        qint64 nanoseconds = 0;
    };

    static int onProfile(unsigned, void *context, void *statement, void *nanoseconds)
    {
        auto *profile = static_cast<StatementProfile *>(context);
        Totals &totals = profile->_byText[sqlite3_sql(static_cast<sqlite3_stmt *>(statement))];
        ++totals.count;
        totals.nanoseconds += *static_cast<sqlite3_int64 *>(nanoseconds);
        ++profile->_statements;
        return 0;
    }

    sqlite3 *const _connection;
    std::map<std::string, Totals> _byText;
    qint64 _statements = 0;
};

bool profilingStatements()
{
    return qEnvironmentVariableIntValue("ORVEL_BENCH_FIRST_SYNC_STATEMENTS") == 1;
}

bool pushOnly()
{
    return qEnvironmentVariableIntValue("ORVEL_BENCH_FIRST_SYNC_PUSH_ONLY") == 1;
}

// The file of the installation whose data folder is `directory`, opened as the program opens it.
std::unique_ptr<AppDatabase> openDevice(const QString &directory)
{
    qputenv("ORVEL_DATA_DIR", directory.toLocal8Bit());
    return std::make_unique<AppDatabase>(DatabaseMigrations::schema());
}

// The values of `columns` in every row of `table`, read from the device's file in id order.
std::vector<std::vector<SqlValue>> storedRows(AppDatabase &database, const QString &table, const QStringList &columns)
{
    std::vector<std::vector<SqlValue>> rows;
    database.exclusive([&](SqlConnection &db) {
        for (const SqlRow &row : db.query(u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + table + u" ORDER BY id"_s)) {
            std::vector<SqlValue> values;
            for (const QString &column : columns)
                values.push_back(row.value(column));
            rows.push_back(std::move(values));
        }
    });
    return rows;
}

// The device's own rows, inserted bare: its tasks with their identities, then its time entries,
// read from its file with the sync ids it pushed. Made-up ids in order would not do: an index
// takes keys in order far faster than the random ones every device holds.
double floorSeconds(const QString &directory)
{
    const QStringList taskColumns{u"id"_s, u"title"_s, u"created_at"_s, u"updated_at"_s, u"sync_id"_s};
    const QStringList entryColumns{u"task_id"_s, u"started_at"_s, u"ended_at"_s, u"duration_seconds"_s, u"sync_id"_s};
    const std::unique_ptr<AppDatabase> database = openDevice(directory);
    const auto tasks = storedRows(*database, u"tasks"_s, taskColumns);
    const auto entries = storedRows(*database, u"time_entries"_s, entryColumns);
    database->close();
    return bareInsertSeconds(
        {{u"tasks"_s, taskColumns, qint64(tasks.size()), [&](qint64 i) { return tasks[std::size_t(i)]; }},
         {u"time_entries"_s, entryColumns, qint64(entries.size()), [&](qint64 i) { return entries[std::size_t(i)]; }}});
}

// The device's rows as the outbox would push them, read after its stack has gone.
std::set<QString> deviceRows(const QString &directory)
{
    const std::unique_ptr<AppDatabase> database = openDevice(directory);
    std::set<QString> rows = testing::canonicalRows(*database);
    database->close();
    return rows;
}

// An installation's file as its first start leaves it: the schema, no rows. Returns the seconds
// that took.
double createEmptyDevice(const QString &directory)
{
    const auto started = std::chrono::steady_clock::now();
    const std::unique_ptr<AppDatabase> database = openDevice(directory);
    database->exclusive([](SqlConnection &db) { db.query(QStringLiteral("SELECT 1")); });
    database->close();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The tasks and their time entries, written before the device signs in: the sign-in then queues
// every row, as a first sign-in of a used installation does.
void fillDevice(const QString &directory, int taskTotal)
{
    const std::unique_ptr<AppDatabase> database = openDevice(directory);
    SqliteTaskRepository tasks(*database);
    const Instant now = Instant::now();
    std::vector<qint64> ids;
    for (int i = 0; i < taskTotal; ++i)
        ids.push_back(*tasks.create(Task(TaskFields{.title = QStringLiteral("Görev %1").arg(i), .createdAt = now,
                                                    .updatedAt = now}))
                           .id());
    database->exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Instant first = firstEntryStart();
        qint64 offset = 0;
        for (const qint64 id : ids)
            for (int e = 0; e < kEntriesPerTask; ++e, offset += 2000) {
                const Instant started = first.addSeconds(offset);
                db.insert(QStringLiteral("time_entries"), {{QStringLiteral("task_id"), id},
                                                           {QStringLiteral("started_at"), started.toIsoString()},
                                                           {QStringLiteral("ended_at"), started.addSeconds(1500).toIsoString()},
                                                           {QStringLiteral("duration_seconds"), 1500}});
            }
        transaction.commit();
    });
    database->close();
}

// What one half of the run measured.
struct HalfFigures {
    int rows;
    double wallSeconds;
    double cpuSeconds; // the server's threads included
    double serverCpuSeconds;
    double floorSeconds;
    double peakRssMebibytes;
};

// The half's counters, each named after the half.
void setHalfCounters(benchmark::State &state, const std::string &half, const HalfFigures &figures)
{
    state.counters[half + "_wall_s"] = figures.wallSeconds;
    state.counters[half + "_cpu_s"] = figures.cpuSeconds;
    state.counters[half + "_server_cpu_s"] = figures.serverCpuSeconds;
    state.counters[half + "_client_cpu_s"] = figures.cpuSeconds - figures.serverCpuSeconds;
    state.counters[half + "_rows_per_s"] = figures.rows / figures.wallSeconds;
    state.counters[half + "_x_floor"] = figures.wallSeconds / figures.floorSeconds;
    state.counters[half + "_peak_rss_mib"] = figures.peakRssMebibytes;
}

// Device B's half: it signs in fresh and restores what device A pushed, which it must then hold
// byte for byte. Sets the half's counters and returns its seconds.
double restoreOnDeviceB(benchmark::State &state, SyncTestServer &server, const QString &deviceA,
                        const QString &deviceB, int tasks, double floor)
{
    using Clock = std::chrono::steady_clock;
    const int rows = tasks * (1 + kEntriesPerTask);
    const double deviceBOpenSeconds = createEmptyDevice(deviceB);
    const auto snapshotStart = Clock::now();
    const double snapshotCpuStart = processCpuSeconds();
    const auto snapshotServerCpuStart = server.serverThreadsCpuTime();
    int restored = 0;
    {
        qputenv("ORVEL_DATA_DIR", deviceB.toLocal8Bit());
        SyncClientStack b(deviceB, server.baseUrl(), server.certificatePem(), kEmail, kPassword);
        for (SyncRunResult run = b.coordinator->syncOnce();; run = b.coordinator->syncOnce()) {
            restored += run.applied;
            if (!run.hasMore)
                break;
        }
        const qint64 entries = b.database.exclusive([](SqlConnection &db) {
            return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM time_entries")).front().integer(QStringLiteral("n"));
        });
        if (entries != qint64(tasks) * kEntriesPerTask)
            state.SkipWithError("device B did not receive every time entry");
    }
    const double snapshotSeconds = std::chrono::duration<double>(Clock::now() - snapshotStart).count();
    const double snapshotCpu = processCpuSeconds() - snapshotCpuStart;
    const double snapshotServerCpu =
        std::chrono::duration<double>(server.serverThreadsCpuTime() - snapshotServerCpuStart).count();
    const double snapshotRss = peakRssMebibytes();
    if (deviceRows(deviceA) != deviceRows(deviceB))
        state.SkipWithError("the two devices do not hold the same rows");
    state.counters["restored"] = restored;
    setHalfCounters(state, "snapshot", {rows, snapshotSeconds, snapshotCpu, snapshotServerCpu, floor, snapshotRss});
    state.counters["device_b_open_s"] = deviceBOpenSeconds;
    return snapshotSeconds;
}

void BM_FirstSyncPushAndSnapshot(benchmark::State &state)
{
    const int tasks = taskCount();
    for (auto _ : state) {
        QTemporaryDir serverDirectory;
        QTemporaryDir deviceA;
        QTemporaryDir deviceB;
        SyncTestServer server(serverDirectory.path());
        server.setRecordingRequests(false);
        {
            OrvelSyncTransport transport(QUrl(server.baseUrl()), SyncTransportSeam{server.certificatePem()});
            const SyncRegistration registration = transport.startRegistration(
                kEmail, kPassword, QStringLiteral("registrar"), QStringLiteral("Orvel Windows"), true, true);
            transport.confirmRegistration(registration.registrationId,
                                          server.store().registrationCode(registration.registrationId));
        }
        fillDevice(deviceA.path(), tasks);
        const int rows = tasks * (1 + kEntriesPerTask);

        using Clock = std::chrono::steady_clock;
        int pushRuns = 0;
        int pushed = 0;
        double deviceAOpenSeconds = 0;
        double pushSeconds = 0;
        double pushCpu = 0;
        double pushServerCpu = 0;
        {
            // The program has its file open before anyone signs in, and closes it long after the
            // push: the clock takes the sign-in, which queues every row, and the runs that push them.
            qputenv("ORVEL_DATA_DIR", deviceA.path().toLocal8Bit());
            const auto openStart = Clock::now();
            SyncClientStack a(deviceA.path(), server.baseUrl(), server.certificatePem(), 0);
            deviceAOpenSeconds = std::chrono::duration<double>(Clock::now() - openStart).count();
            std::optional<StatementProfile> profile;
            if (profilingStatements())
                a.database.exclusive([&](SqlConnection &db) { profile.emplace(db.nativeHandle()); });
            const auto pushStart = Clock::now();
            const double pushCpuStart = processCpuSeconds();
            const auto pushServerCpuStart = server.serverThreadsCpuTime();
            CALLGRIND_START_INSTRUMENTATION;
            a.signIn(kEmail, kPassword);
            for (SyncRunResult run = a.coordinator->syncOnce(); run.pushed > 0 || run.hasMore;
                 run = a.coordinator->syncOnce()) {
                pushed += run.pushed;
                ++pushRuns;
            }
            CALLGRIND_STOP_INSTRUMENTATION;
            pushSeconds = std::chrono::duration<double>(Clock::now() - pushStart).count();
            pushCpu = processCpuSeconds() - pushCpuStart;
            pushServerCpu =
                std::chrono::duration<double>(server.serverThreadsCpuTime() - pushServerCpuStart).count();
            if (profile) {
                a.database.exclusive([&](SqlConnection &) {
                    state.counters["push_statements_per_100_rows"] = 100.0 * double(profile->statements()) / rows;
                    state.counters["push_commits_per_100_rows"] = 100.0 * double(profile->commits()) / rows;
                    profile->printSlowest(25);
                    profile.reset();
                });
            }
        }
        const double pushRss = peakRssMebibytes();

        const double floor = floorSeconds(deviceA.path());
        const double snapshotSeconds =
            pushOnly() ? 0.0 : restoreOnDeviceB(state, server, deviceA.path(), deviceB.path(), tasks, floor);

        state.SetIterationTime(pushSeconds + snapshotSeconds);
        state.counters["rows"] = rows;
        state.counters["pushed"] = pushed;
        state.counters["push_runs"] = pushRuns;
        setHalfCounters(state, "push", {rows, pushSeconds, pushCpu, pushServerCpu, floor, pushRss});
        state.counters["device_a_open_s"] = deviceAOpenSeconds;
        state.counters["floor_s"] = floor;
    }
}
BENCHMARK(BM_FirstSyncPushAndSnapshot)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace orvel::bench
