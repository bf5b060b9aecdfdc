// A first sync through the loopback server: device A signs in holding 10,000 tasks and
// 100,000 time entries and pushes them all; device B signs in fresh and restores them from a
// snapshot. One run of each, timed by the wall clock; the process CPU time (the server's threads
// included) stands beside it. ORVEL_BENCH_FIRST_SYNC_TASKS sets another number of tasks (ten
// time entries each), for a quicker look.
#include "core/database/sqlite/sql_transaction.h"
#include "data/repositories/sqlite_task_repository.h"
#include "support/sync_server/sync_client_stack.h"
#include "support/sync_server/sync_test_server.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>

namespace orvel::bench {
namespace {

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

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The tasks and their time entries, written before the device signs in: the sign-in then queues
// every row, as a first sign-in of a used installation does.
void fillDevice(const QString &directory, int taskTotal)
{
    qputenv("ORVEL_DATA_DIR", directory.toLocal8Bit());
    AppDatabase database(DatabaseMigrations::schema());
    SqliteTaskRepository tasks(database);
    const Instant now = Instant::now();
    std::vector<qint64> ids;
    for (int i = 0; i < taskTotal; ++i)
        ids.push_back(*tasks.create(Task(TaskFields{.title = QStringLiteral("Görev %1").arg(i), .createdAt = now,
                                                    .updatedAt = now}))
                           .id());
    database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Instant first = Instant::local(2026, 1, 1);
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
    database.close();
}

void BM_FirstSyncPushAndSnapshot(benchmark::State &state)
{
    const int tasks = taskCount();
    for (auto _ : state) {
        QTemporaryDir serverDirectory;
        QTemporaryDir deviceA;
        QTemporaryDir deviceB;
        SyncTestServer server(serverDirectory.path());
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
        const auto pushStart = Clock::now();
        const double pushCpuStart = processCpuSeconds();
        int pushRuns = 0;
        int pushed = 0;
        {
            qputenv("ORVEL_DATA_DIR", deviceA.path().toLocal8Bit());
            SyncClientStack a(deviceA.path(), server.baseUrl(), server.certificatePem(), kEmail, kPassword);
            for (SyncRunResult run = a.coordinator->syncOnce(); run.pushed > 0 || run.hasMore;
                 run = a.coordinator->syncOnce()) {
                pushed += run.pushed;
                ++pushRuns;
            }
        }
        const double pushSeconds = std::chrono::duration<double>(Clock::now() - pushStart).count();
        const double pushCpu = processCpuSeconds() - pushCpuStart;

        const auto snapshotStart = Clock::now();
        const double snapshotCpuStart = processCpuSeconds();
        int restored = 0;
        {
            qputenv("ORVEL_DATA_DIR", deviceB.path().toLocal8Bit());
            SyncClientStack b(deviceB.path(), server.baseUrl(), server.certificatePem(), kEmail, kPassword);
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

        state.SetIterationTime(pushSeconds + snapshotSeconds);
        state.counters["rows"] = rows;
        state.counters["pushed"] = pushed;
        state.counters["push_runs"] = pushRuns;
        state.counters["push_wall_s"] = pushSeconds;
        state.counters["push_cpu_s"] = pushCpu;
        state.counters["push_us_per_row"] = pushSeconds * 1e6 / rows;
        state.counters["restored"] = restored;
        state.counters["snapshot_wall_s"] = snapshotSeconds;
        state.counters["snapshot_cpu_s"] = snapshotCpu;
        state.counters["snapshot_us_per_row"] = snapshotSeconds * 1e6 / rows;
    }
}
BENCHMARK(BM_FirstSyncPushAndSnapshot)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace orvel::bench
