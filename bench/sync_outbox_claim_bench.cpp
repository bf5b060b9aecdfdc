// The outbox claim on files with 1,000, 10,000, 100,000 and 200,000 queued task upserts (a root per
// 1,000 tasks, the others its children, as the triggers queue them after a first binding):
// one claim of 100 rows in dependency order with their canonical payloads, the engine's
// batch size. Between iterations the claimed rows are put back as they were queued, outside
// the timed part, so every iteration sorts the whole queue and encodes 100 fresh payloads.
//
// The claim's cost should grow with the queue only through the ordering of the due rows;
// the materialisation is one query per table for the 100 rows. Compare the sizes: 100,000
// over 1,000 is what the queue's length adds. Beside each size: the claim's wall and CPU time
// per claim, the rows it hands out a second, the process's peak RSS (run one size per process
// to read it per size) and the floor, the same 100 rows with their payloads inserted into a bare
// file in one transaction.
#include "bare_sqlite_floor.h"
#include "planner_bench_file.h"
#include "core/database/handle/app_database.h"
#include "sync/outbox/sqlite_sync_repository.h"

#include <benchmark/benchmark.h>
#include <chrono>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kTasksPerRoot = 1000;

AppDatabase &queuedFile(int tasks)
{
    return bench::filledPlannerFile(u"outbox-"_s + QString::number(tasks), [tasks](AppDatabase &database) {
        database.exclusive([&](SqlConnection &db) {
            db.execute(u"UPDATE sync_metadata SET account_id = 'bench-account' WHERE id = 1"_s);
            SqlTransaction transaction(db, SqlTransactionMode::immediate);
            db.execute(bench::numbersUpTo(tasks)
                       + u"INSERT INTO tasks (id, title, status, created_at, updated_at, parent_id) "
                         u"SELECT i + 1, 'Görev ' || i, 'active', '2024-03-01T09:00:00.000Z', '2024-03-01T09:00:00.000Z', "
                         u"CASE WHEN i % ? = 0 THEN NULL ELSE i - i % ? + 1 END FROM n"_s,
                       {kTasksPerRoot, kTasksPerRoot});
            transaction.commit();
        });
    });
}

void putBack(AppDatabase &database)
{
    database.exclusive([](SqlConnection &db) {
        db.execute(u"UPDATE sync_outbox SET state = 'pending', claim_token = NULL, lease_until = NULL, "
                   u"request_id = NULL, payload_json = '{}' WHERE state = 'in_flight'"_s);
    });
}

// The 100 claimed rows as the outbox holds them, inserted bare: what a claim cannot go under.
double floorSeconds(const SyncOutboxClaim &claim)
{
    return bench::bareInsertSeconds({{u"sync_outbox"_s,
                                      {u"entity_type"_s, u"entity_key"_s, u"operation"_s, u"payload_json"_s,
                                       u"changed_at"_s, u"created_at"_s, u"state"_s, u"claim_token"_s},
                                      qint64(claim.entries.size()),
                                      [&](qint64 i) {
                                          const SyncOutboxEntry &entry = claim.entries[std::size_t(i)];
                                          return std::vector<SqlValue>{entry.entityType(), entry.entityKey(),
                                                                       u"upsert"_s, entry.payloadJson(),
                                                                       entry.changedAt().toIsoString(),
                                                                       entry.changedAt().toIsoString(),
                                                                       u"in_flight"_s, claim.claimToken};
                                      }}});
}

void BM_ClaimAndMaterialize100(benchmark::State &state)
{
    const int queued = int(state.range(0));
    AppDatabase &database = queuedFile(queued);
    SqliteSyncRepository store(database, database.restoreGeneration());
    using Clock = std::chrono::steady_clock;
    Clock::duration wall{};
    double cpu = 0;
    double floor = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        const double cpuStarted = bench::processCpuSeconds();
        const SyncOutboxClaim claim = store.claim(100, std::chrono::seconds(300));
        cpu += bench::processCpuSeconds() - cpuStarted;
        wall += Clock::now() - started;
        if (claim.entries.size() != 100)
            state.SkipWithError("the claim did not take 100 rows");
        benchmark::DoNotOptimize(claim);
        state.PauseTiming();
        if (floor == 0)
            floor = floorSeconds(claim);
        putBack(database);
        state.ResumeTiming();
    }
    const double claims = double(state.iterations());
    const double wallSeconds = std::chrono::duration<double>(wall).count();
    state.counters["queued"] = queued;
    state.counters["wall_ms"] = wallSeconds * 1e3 / claims;
    state.counters["cpu_ms"] = cpu * 1e3 / claims;
    state.counters["rows_per_s"] = 100 * claims / wallSeconds;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = wallSeconds / claims / floor;
    state.counters["peak_rss_mib"] = bench::peakRssMebibytes();
}
BENCHMARK(BM_ClaimAndMaterialize100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

} // namespace
