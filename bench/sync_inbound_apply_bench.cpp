// Applying one pulled page of 100, 1,000 and 2,000 mixed changes: a tenth
// categories, half tasks (every other one a child listed before its parent, so the page
// takes a second pass), three tenths task time records and a tenth deletes of local tasks.
// The payloads are the codec's own. Between iterations the applied rows are removed and the
// cursor put back, outside the timed part, so every iteration stages, decodes, decides and
// inserts the whole page again.
//
// The apply should grow linearly with the page: compare 1,000 over 100 and 2,000 over 1,000.
// Beside each: the changes a second, the process's peak RSS (one size per process to read it
// per size) and the floor, the page's upserted rows inserted into a bare file in one
// transaction.
#include "planner_bench_file.h"
#include "core/database/handle/app_database.h"
#include "core/utils/json.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync_remote_payloads.h"

#include <benchmark/benchmark.h>
#include <chrono>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

using bench::kRemoteAt;
using bench::remoteId;

SyncChange change(const QString &type, const QString &syncId, Json payload, qint64 eventId)
{
    const bool removal = payload.is_null();
    return {syncId, type, syncId, removal ? u"delete"_s : u"upsert"_s, Instant::parse(kRemoteAt), std::move(payload),
            eventId, u"remote-device"_s, u"req-"_s + QString::number(eventId)};
}

std::vector<SyncChange> mixedChanges(int size)
{
    bench::RemoteIds ids;
    const CanonicalPayloadCodec codec(ids);
    std::vector<SyncChange> changes;
    const int categories = size / 10;
    const int tasks = size / 2;
    const int entries = size * 3 / 10;
    for (int i = 1; i <= categories; ++i)
        changes.push_back(change(u"categories"_s, remoteId(u"categories"_s, i), bench::remoteCategory(codec, i), 0));
    for (int i = 1; i <= tasks; ++i) {
        // Odd tasks are children of the next one, which comes after them in the page.
        const SqlValue parent = i % 2 == 1 && i < tasks ? SqlValue(i + 1) : SqlValue();
        changes.push_back(change(u"tasks"_s, remoteId(u"tasks"_s, i),
                                 bench::remoteTask(codec, i, parent, categories ? SqlValue(1 + i % categories) : SqlValue()),
                                 0));
    }
    for (int i = 1; i <= entries; ++i)
        changes.push_back(
            change(u"time_entries"_s, remoteId(u"time_entries"_s, i), bench::remoteTimeEntry(codec, i, 1 + i % tasks), 0));
    for (int i = 1; int(changes.size()) < size; ++i)
        changes.push_back(change(u"tasks"_s, u"doomed:"_s + QString::number(i), nullptr, 0));
    for (std::size_t i = 0; i < changes.size(); ++i)
        changes[i].serverEventId = qint64(i) + 1;
    return changes;
}

// Back to the state before the page: no remote rows, the doomed local tasks, cursor 0.
void reset(AppDatabase &database, int doomed)
{
    database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        db.execute(u"UPDATE sync_metadata SET account_id = NULL, server_cursor = NULL WHERE id = 1"_s);
        db.execute(u"DELETE FROM time_entries"_s);
        db.execute(u"DELETE FROM tasks"_s);
        db.execute(u"DELETE FROM categories"_s);
        db.execute(bench::numbersUpTo(doomed)
                       + u"INSERT INTO tasks (sync_id, title, status, created_at, updated_at) "
                         u"SELECT 'doomed:' || (i + 1), 'Silinecek', 'active', ?, ? FROM n"_s,
                   {kRemoteAt, kRemoteAt});
        db.execute(u"DELETE FROM sync_outbox"_s);
        db.execute(u"UPDATE sync_metadata SET account_id = 'bench-account' WHERE id = 1"_s);
        transaction.commit();
    });
}

void BM_ApplyMixedPage(benchmark::State &state)
{
    const int size = int(state.range(0));
    AppDatabase &database = bench::filledPlannerFile(u"apply-"_s + QString::number(size), [](AppDatabase &) {});
    SqliteSyncApplyRepository store(database, database.restoreGeneration());
    const std::vector<SyncChange> changes = mixedChanges(size);
    const SyncPullResult page{1, changes, false, qint64(changes.size())};
    const int doomed = size - size / 10 - size / 2 - size * 3 / 10;
    std::chrono::steady_clock::duration applying{};
    for (auto _ : state) {
        state.PauseTiming();
        reset(database, doomed);
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        const SyncApplyResult result = store.applyPage(page);
        applying += std::chrono::steady_clock::now() - started;
        if (result.appliedCount != size)
            state.SkipWithError("the page was not applied whole");
        benchmark::DoNotOptimize(result);
    }
    const double seconds = std::chrono::duration<double>(applying).count() / double(state.iterations());
    const double floor = bench::remoteRowsFloorSeconds(size / 10, size / 2, size * 3 / 10);
    state.counters["changes"] = size;
    state.counters["rows_per_s"] = size / seconds;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = seconds / floor;
    state.counters["peak_rss_mib"] = bench::peakRssMebibytes();
}
BENCHMARK(BM_ApplyMixedPage)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
