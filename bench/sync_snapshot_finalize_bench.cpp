// Restoring a whole account of 10,000, 100,000 and 200,000 records from a snapshot: a tenth
// categories (every odd one a child of the next, which sorts after it or before it by sync id),
// six tenths tasks in those categories and three tenths task time records, the codec's own
// payloads, served in pages of 1,000 in sync id order. One benchmark stages the pages, the
// other finalises the staged snapshot in its one transaction.
//
// The finalize runs on the sync worker, never on the UI thread; while it runs another thread
// reads the file every millisecond through the database's read connection, as the screens do,
// and "longest_read_ms" is the longest such read: the write transaction must not hold it.
// Beside it, the part of that read the reader spent runnable but not running
// ("longest_read_runqueue_ms", from the thread's scheduler statistics) and the rest, off the
// CPU and not runnable ("longest_read_blocked_ms"): a loaded machine shows in the first, a
// read that waits for a lock or the disk in the second.
// Beside each: the records a second, the process's peak RSS (one size per process to read it
// per size), the heap the finalize itself holds at its peak (the fixture's records apart), and
// the floor, the same rows inserted into a bare file in one transaction.
#include "heap_meter.h"
#include "planner_bench_file.h"
#include "core/database/handle/app_database.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_transaction.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync_remote_payloads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t kPageSize = 1000;
using bench::kRemoteAt;
using bench::remoteId;

SyncSnapshotRecord record(const QString &type, const QString &syncId, Json payload)
{
    return {u"upsert"_s, std::move(payload), syncId, type, syncId, Instant::parse(kRemoteAt), u"remote-device"_s, u"req-1"_s};
}

std::vector<SyncSnapshotRecord> accountRecords(int size)
{
    bench::RemoteIds ids;
    const CanonicalPayloadCodec codec(ids);
    std::vector<SyncSnapshotRecord> records;
    const int categories = size / 10;
    const int tasks = size * 6 / 10;
    for (int i = 1; i <= categories; ++i) {
        const SqlValue parent = i % 2 == 1 && i < categories ? SqlValue(i + 1) : SqlValue();
        records.push_back(record(u"categories"_s, remoteId(u"categories"_s, i), bench::remoteCategory(codec, i, parent)));
    }
    for (int i = 1; i <= tasks; ++i)
        records.push_back(
            record(u"tasks"_s, remoteId(u"tasks"_s, i), bench::remoteTask(codec, i, nullptr, 1 + i % categories)));
    for (int i = 1; int(records.size()) < size; ++i)
        records.push_back(record(u"time_entries"_s, remoteId(u"time_entries"_s, i),
                                 bench::remoteTimeEntry(codec, i, 1 + i % tasks)));
    std::sort(records.begin(), records.end(),
              [](const SyncSnapshotRecord &a, const SyncSnapshotRecord &b) { return a.syncId < b.syncId; });
    return records;
}

// The milliseconds this thread has spent running and waiting to run, from its scheduler
// statistics; zero where the kernel keeps none.
struct ThreadSchedule {
    double runningMs = 0;
    double runnableMs = 0;
};

ThreadSchedule threadSchedule()
{
    std::ifstream stats("/proc/thread-self/schedstat");
    double running = 0, runnable = 0;
    stats >> running >> runnable;
    return stats ? ThreadSchedule{running / 1e6, runnable / 1e6} : ThreadSchedule{};
}

// The longest read of the file beside the finalize, split by where its time went.
struct LongestRead {
    double ms = 0;
    double runqueueMs = 0;
    double blockedMs = 0;
};

const SyncSnapshotStart kStart{4242, u"bench-snapshot"_s, Instant::utc(2030, 1, 1)};

// No remote rows, the account bound, no staging.
void reset(AppDatabase &database)
{
    database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        db.execute(u"UPDATE sync_metadata SET account_id = NULL, server_cursor = NULL WHERE id = 1"_s);
        for (const QString &table : {u"time_entries"_s, u"tasks"_s, u"categories"_s, u"sync_snapshot_items"_s,
                                     u"sync_snapshot_state"_s, u"sync_outbox"_s})
            db.execute(u"DELETE FROM "_s + table);
        db.execute(u"UPDATE sync_metadata SET account_id = 'bench-account' WHERE id = 1"_s);
        transaction.commit();
    });
}

void stage(SqliteSyncApplyRepository &store, const std::vector<SyncSnapshotRecord> &records)
{
    store.beginSnapshot(kStart);
    for (std::size_t from = 0; from < records.size(); from += kPageSize) {
        const std::size_t to = std::min(records.size(), from + kPageSize);
        SyncSnapshotPage page{1, to < records.size(), {records.begin() + from, records.begin() + to},
                              kStart.snapshotId, kStart.snapshotCursor, records[to - 1].syncId};
        store.stageSnapshotPage(page);
    }
}

AppDatabase &benchFile(int records)
{
    return bench::filledPlannerFile(u"snapshot-"_s + QString::number(records), [](AppDatabase &) {});
}

double floorSeconds(int records)
{
    return bench::remoteRowsFloorSeconds(records / 10, records * 6 / 10, records - records / 10 - records * 6 / 10);
}

// Rows a second, peak RSS and the floor of `records` for a benchmark that ran `seconds` a pass.
void reportBesideTheFloor(benchmark::State &state, int records, double seconds)
{
    const double floor = floorSeconds(records);
    state.counters["records"] = records;
    state.counters["rows_per_s"] = records / seconds;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = seconds / floor;
    state.counters["peak_rss_mib"] = bench::peakRssMebibytes();
}

void BM_StageSnapshot(benchmark::State &state)
{
    const int size = int(state.range(0));
    AppDatabase &database = benchFile(size);
    SqliteSyncApplyRepository store(database, database.restoreGeneration());
    const std::vector<SyncSnapshotRecord> records = accountRecords(size);
    std::chrono::steady_clock::duration staging{};
    for (auto _ : state) {
        state.PauseTiming();
        reset(database);
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        stage(store, records);
        staging += std::chrono::steady_clock::now() - started;
    }
    reportBesideTheFloor(state, size, std::chrono::duration<double>(staging).count() / double(state.iterations()));
}
BENCHMARK(BM_StageSnapshot)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_FinalizeSnapshot(benchmark::State &state)
{
    const int size = int(state.range(0));
    AppDatabase &database = benchFile(size);
    SqliteSyncApplyRepository store(database, database.restoreGeneration());
    const std::vector<SyncSnapshotRecord> records = accountRecords(size);
    LongestRead longestRead;
    std::int64_t peakHeap = 0;
    std::chrono::steady_clock::duration finalizing{};
    for (auto _ : state) {
        state.PauseTiming();
        reset(database);
        stage(store, records);
        // The screens opened their read connection long before.
        database.read([](SqlConnection &db) { return db.query(u"SELECT 1"_s); });
        std::atomic<bool> running{true};
        std::thread reader([&] {
            while (running) {
                const ThreadSchedule before = threadSchedule();
                const auto started = std::chrono::steady_clock::now();
                database.read([](SqlConnection &db) { return db.query(u"SELECT COUNT(*) FROM categories"_s); });
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                const ThreadSchedule after = threadSchedule();
                if (ms > longestRead.ms) {
                    const double runqueue = after.runnableMs - before.runnableMs;
                    longestRead = {ms, runqueue, std::max(0.0, ms - runqueue - (after.runningMs - before.runningMs))};
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        std::optional<SyncApplyResult> result;
        {
            const bench::HeapMeter heap;
            result = store.finalizeSnapshot(kStart);
            peakHeap = std::max(peakHeap, heap.peakBytes());
        }
        finalizing += std::chrono::steady_clock::now() - started;
        state.PauseTiming();
        running = false;
        reader.join();
        state.ResumeTiming();
        if (result->appliedCount != size)
            state.SkipWithError("the snapshot was not applied whole");
        benchmark::DoNotOptimize(result);
    }
    reportBesideTheFloor(state, size, std::chrono::duration<double>(finalizing).count() / double(state.iterations()));
    state.counters["longest_read_ms"] = longestRead.ms;
    state.counters["longest_read_runqueue_ms"] = longestRead.runqueueMs;
    state.counters["longest_read_blocked_ms"] = longestRead.blockedMs;
    state.counters["finalize_peak_heap_mib"] = double(peakHeap) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FinalizeSnapshot)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
