// Restoring a whole account of 100,000 records from a snapshot on a schema-91 file: a tenth
// categories (every odd one a child of the next, which sorts after it or before it by sync id),
// six tenths tasks in those categories and three tenths task time records, the codec's own
// payloads, served in pages of 1,000 in sync id order. One benchmark stages the pages, the
// other finalises the staged snapshot in its one transaction.
//
// The finalize runs on the sync worker, never on the UI thread; while it runs another thread
// reads the file every millisecond through the database's read connection, as the screens do,
// and "longest_read_ms" is the longest such read: the write transaction must not hold it.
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
#include <thread>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRecords = 100000;
constexpr std::size_t kPageSize = 1000;
using bench::kRemoteAt;
using bench::remoteId;

SyncSnapshotRecord record(const QString &type, const QString &syncId, Json payload)
{
    return {u"upsert"_s, std::move(payload), syncId, type, syncId, Instant::parse(kRemoteAt), u"remote-device"_s, u"req-1"_s};
}

std::vector<SyncSnapshotRecord> accountRecords()
{
    bench::RemoteIds ids;
    const CanonicalPayloadCodec codec(ids);
    std::vector<SyncSnapshotRecord> records;
    const int categories = kRecords / 10;
    const int tasks = kRecords * 6 / 10;
    for (int i = 1; i <= categories; ++i) {
        const SqlValue parent = i % 2 == 1 && i < categories ? SqlValue(i + 1) : SqlValue();
        records.push_back(record(u"categories"_s, remoteId(u"categories"_s, i), bench::remoteCategory(codec, i, parent)));
    }
    for (int i = 1; i <= tasks; ++i)
        records.push_back(
            record(u"tasks"_s, remoteId(u"tasks"_s, i), bench::remoteTask(codec, i, nullptr, 1 + i % categories)));
    for (int i = 1; int(records.size()) < kRecords; ++i)
        records.push_back(record(u"time_entries"_s, remoteId(u"time_entries"_s, i),
                                 bench::remoteTimeEntry(codec, i, 1 + i % tasks)));
    std::sort(records.begin(), records.end(),
              [](const SyncSnapshotRecord &a, const SyncSnapshotRecord &b) { return a.syncId < b.syncId; });
    return records;
}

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

AppDatabase &benchFile()
{
    return bench::filledPlannerFile(u"snapshot-100k"_s, [](AppDatabase &) {});
}

void BM_StageSnapshot(benchmark::State &state)
{
    AppDatabase &database = benchFile();
    SqliteSyncApplyRepository store(database, database.restoreGeneration());
    const std::vector<SyncSnapshotRecord> records = accountRecords();
    for (auto _ : state) {
        state.PauseTiming();
        reset(database);
        state.ResumeTiming();
        stage(store, records);
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_StageSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_FinalizeSnapshot(benchmark::State &state)
{
    AppDatabase &database = benchFile();
    SqliteSyncApplyRepository store(database, database.restoreGeneration());
    const std::vector<SyncSnapshotRecord> records = accountRecords();
    double longestRead = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(database);
        stage(store, records);
        // The screens opened their read connection long before.
        database.read([](SqlConnection &db) { return db.query(u"SELECT 1"_s); });
        std::atomic<bool> running{true};
        std::thread reader([&] {
            while (running) {
                const auto started = std::chrono::steady_clock::now();
                database.read([](SqlConnection &db) { return db.query(u"SELECT COUNT(*) FROM categories"_s); });
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                longestRead = std::max(longestRead, ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        state.ResumeTiming();
        const SyncApplyResult result = store.finalizeSnapshot(kStart);
        state.PauseTiming();
        running = false;
        reader.join();
        state.ResumeTiming();
        if (result.appliedCount != kRecords)
            state.SkipWithError("the snapshot was not applied whole");
        benchmark::DoNotOptimize(result);
    }
    state.counters["records"] = kRecords;
    state.counters["longest_read_ms"] = longestRead;
}
BENCHMARK(BM_FinalizeSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
