// The timer history and the focus snapshot on a file of 100,000 time records, 20,000 in
// each of the five record tables, spread over two years with three records on every start
// time (500 tasks, 100 routines with platform shares, 50 categories, 20 platforms, 100
// content ideas).
//
// BM_HistoryPage/0 reads the first page of 101 rows, BM_HistoryPage/90000 the page behind
// the 90,000th record through its keyset cursor: paging by keyset, both should cost about
// the same. BM_HistorySearchPage asks for the first page of a note search that one record
// in four matches. BM_SnapshotLoad loads the focus statistics, which read the projection
// tables and today's records only; /1 with the creator feature on, which also sums the
// 20,000 creator platform records themselves (no projection keeps their totals), /0 off.
#include "planner_bench_file.h"
#include "data/repositories/sqlite_focus_time_snapshot_repository.h"
#include "data/repositories/sqlite_timer_history_repository.h"
#include "data/repositories/timer_history_rows.h"

#include <QStringList>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

constexpr int kPerTable = 20000;
const Instant kFirstStart = Instant::utc(2023, 1, 2, 8);
// "Now" for the snapshot: the last day of the records, so today's lists are not empty.
const Instant kNow = kFirstStart.addSeconds(qint64(kPerTable / 3) * 3 * 3600 - 3600);

void repeat(SqlConnection &db, int count, const QString &sql, const std::function<std::vector<SqlValue>(int)> &values)
{
    SqlStatement statement = db.prepare(sql);
    for (int i = 0; i < count; ++i) {
        statement.bindAll(values(i));
        while (statement.step()) {
        }
        statement.reset();
    }
}

void fillHistoryFile(AppDatabase &database)
{
    database.exclusive([](SqlConnection &db) {
        SqlTransaction transaction(db);
        const QString created = QStringLiteral("2023-01-01T00:00:00.000Z");
        repeat(db, 50, QStringLiteral("INSERT INTO categories (name, created_at) VALUES (?, ?)"),
               [&](int i) { return std::vector<SqlValue>{QStringLiteral("Kategori %1").arg(i), created}; });
        repeat(db, 20, QStringLiteral("INSERT INTO creator_platforms (name, priority, created_at) VALUES (?, ?, ?)"),
               [&](int i) { return std::vector<SqlValue>{QStringLiteral("Platform %1").arg(i), qint64(1 + i % 5), created}; });
        repeat(db, 500, QStringLiteral("INSERT INTO tasks (title, created_at, updated_at, category_id) VALUES (?, ?, ?, ?)"),
               [&](int i) {
                   return std::vector<SqlValue>{QStringLiteral("Görev %1").arg(i), created, created, qint64(1 + i % 50)};
               });
        repeat(db, 100, QStringLiteral("INSERT INTO routines (title, created_at, category_id) VALUES (?, ?, ?)"),
               [&](int i) { return std::vector<SqlValue>{QStringLiteral("Rutin %1").arg(i), created, qint64(1 + i % 50)}; });
        repeat(db, 100, QStringLiteral("INSERT INTO creator_content_ideas (title, created_at) VALUES (?, ?)"),
               [&](int i) { return std::vector<SqlValue>{QStringLiteral("Fikir %1").arg(i), created}; });

        // Three records on every start time; each table walks the same two years.
        const auto span = [](int i) {
            const Instant start = kFirstStart.addSeconds(qint64(i / 3) * 3 * 3600);
            return std::pair{start.toIsoString(), start.addSeconds(1800).toIsoString()};
        };
        const auto note = [](int i) { return QStringLiteral("not %1").arg(i % 4); };
        const QString shares = QStringLiteral(
            "[{\"platformId\":1,\"name\":\"Platform 0\",\"priority\":1,\"seconds\":900},"
            "{\"platformId\":2,\"name\":\"Platform 1\",\"priority\":2,\"seconds\":900}]");
        repeat(db, kPerTable,
               QStringLiteral("INSERT INTO time_entries (task_id, category_id, started_at, ended_at, duration_seconds, "
                              "note) VALUES (?, ?, ?, ?, 1800, ?)"),
               [&](int i) {
                   const auto [start, end] = span(i);
                   return std::vector<SqlValue>{qint64(1 + i % 500), qint64(1 + i % 50), start, end, note(i)};
               });
        repeat(db, kPerTable,
               QStringLiteral("INSERT INTO routine_time_entries (routine_id, category_id, platform_attributions, "
                              "started_at, ended_at, duration_seconds, note) VALUES (?, ?, ?, ?, ?, 1800, ?)"),
               [&](int i) {
                   const auto [start, end] = span(i);
                   return std::vector<SqlValue>{qint64(1 + i % 100), qint64(1 + i % 50), i % 2 ? shares : QStringLiteral("[]"),
                                                start, end, note(i)};
               });
        repeat(db, kPerTable,
               QStringLiteral("INSERT INTO category_time_entries (category_id, started_at, ended_at, duration_seconds, "
                              "note) VALUES (?, ?, ?, 1800, ?)"),
               [&](int i) {
                   const auto [start, end] = span(i);
                   return std::vector<SqlValue>{qint64(1 + i % 50), start, end, note(i)};
               });
        repeat(db, kPerTable,
               QStringLiteral("INSERT INTO platform_time_entries (platform_id, started_at, ended_at, duration_seconds, "
                              "note) VALUES (?, ?, ?, 1800, ?)"),
               [&](int i) {
                   const auto [start, end] = span(i);
                   return std::vector<SqlValue>{qint64(1 + i % 20), start, end, note(i)};
               });
        repeat(db, kPerTable,
               QStringLiteral("INSERT INTO creator_time_entries (target_type, target_id, idea_id, started_at, ended_at, "
                              "duration_seconds, note) VALUES ('idea', ?, ?, ?, ?, 1800, ?)"),
               [&](int i) {
                   const auto [start, end] = span(i);
                   return std::vector<SqlValue>{qint64(1 + i % 100), qint64(1 + i % 100), start, end, note(i)};
               });
        transaction.commit();
        db.execute(QStringLiteral("ANALYZE"));
    });
}

AppDatabase &historyFile()
{
    static std::unique_ptr<AppDatabase> database = [] {
        auto file = bench::openPlannerFile(QStringLiteral("timer-history"));
        fillHistoryFile(*file);
        return file;
    }();
    return *database;
}

// The keyset position of the record `offset` places into the history.
std::optional<TimerHistoryCursor> cursorAt(AppDatabase &database, qint64 offset)
{
    if (offset == 0)
        return std::nullopt;
    return database.read([&](SqlConnection &db) {
        const SqlRow row = db.query(QStringLiteral("SELECT started_at, id, record_type FROM (")
                                        + QStringList(timerHistoryArms().begin(), timerHistoryArms().end())
                                              .join(QStringLiteral(" UNION ALL "))
                                        + QStringLiteral(") ORDER BY started_at DESC, id DESC, record_type DESC "
                                                         "LIMIT 1 OFFSET ?"),
                                    {offset - 1})
                               .front();
        return std::optional<TimerHistoryCursor>(
            TimerHistoryCursor(row.text(QStringLiteral("started_at")), row.integer(QStringLiteral("id")),
                               row.text(QStringLiteral("record_type"))));
    });
}

void BM_HistoryPage(benchmark::State &state)
{
    AppDatabase &database = historyFile();
    SqliteTimerHistoryRepository store(database);
    const TimerHistoryFilter filter{.limit = 101, .cursor = cursorAt(database, state.range(0))};
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<TimerHistoryEntry> page = store.list(filter);
        rows = page.size();
        benchmark::DoNotOptimize(page);
    }
    if (rows != 101)
        state.SkipWithError("expected a full page of 101 rows");
    state.counters["rows"] = benchmark::Counter(double(rows));
}

void BM_HistorySearchPage(benchmark::State &state)
{
    SqliteTimerHistoryRepository store(historyFile());
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<TimerHistoryEntry> page = store.list({.query = QStringLiteral("not 3"), .limit = 101});
        rows = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = benchmark::Counter(double(rows));
}

void BM_SnapshotLoad(benchmark::State &state)
{
    SqliteFocusTimeSnapshotRepository store(historyFile(), [] { return kNow.toLocal(); });
    qint64 total = 0;
    for (auto _ : state) {
        FocusTimeSnapshot snapshot = store.load(state.range(0) == 1);
        total = snapshot.allTimeSeconds();
        benchmark::DoNotOptimize(snapshot);
    }
    // With the creator feature off the creator and platform records do not count.
    if (total != qint64(state.range(0) == 1 ? 5 : 3) * kPerTable * 1800)
        state.SkipWithError("the snapshot does not hold every record");
    state.counters["records"] = benchmark::Counter(double(total / 1800));
}

} // namespace

BENCHMARK(BM_HistoryPage)->Arg(0)->Arg(90000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySearchPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
