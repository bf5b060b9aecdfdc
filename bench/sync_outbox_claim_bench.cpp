// The outbox claim on files with 1,000, 10,000 and 100,000 queued task upserts (a root per
// 1,000 tasks, the others its children, as the triggers queue them after a first binding):
// one claim of 100 rows in dependency order with their canonical payloads, the engine's
// batch size. Between iterations the claimed rows are put back as they were queued, outside
// the timed part, so every iteration sorts the whole queue and encodes 100 fresh payloads.
//
// The claim's cost should grow with the queue only through the ordering of the due rows;
// the materialisation is one query per table for the 100 rows. Compare the sizes: 100,000
// over 1,000 is what the queue's length adds.
#include "planner_bench_file.h"
#include "core/database/handle/app_database.h"
#include "sync/outbox/sqlite_sync_repository.h"

#include <benchmark/benchmark.h>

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

void BM_ClaimAndMaterialize100(benchmark::State &state)
{
    const int queued = int(state.range(0));
    AppDatabase &database = queuedFile(queued);
    SqliteSyncRepository store(database, database.restoreGeneration());
    for (auto _ : state) {
        const SyncOutboxClaim claim = store.claim(100, std::chrono::seconds(300));
        if (claim.entries.size() != 100)
            state.SkipWithError("the claim did not take 100 rows");
        benchmark::DoNotOptimize(claim);
        state.PauseTiming();
        putBack(database);
        state.ResumeTiming();
    }
    state.counters["queued"] = queued;
}
BENCHMARK(BM_ClaimAndMaterialize100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
