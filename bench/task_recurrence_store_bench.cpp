// The recurrence store on a file of 50 series (25 daily, 25 weekly) with 2,000 overrides,
// 40 skipped days per series inside 2026: the calendar projection of that year, and the
// completion of a daily series' current occurrence. The daily series start with the year
// and skip every fifth day of it, so every fifth walk passes a skipped day.
//
// The projection gives at most 256 days per series (the rule's own limit for one query),
// so the 25 daily series are cut at mid-September; the weekly ones give their whole year.
#include "planner_bench_file.h"

#include "core/utils/date_key.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

constexpr int kDailySeries = 25;
constexpr int kWeeklySeries = 25;
constexpr int kOverridesPerSeries = 40;

const Instant kYearStart = Instant::utc(2026, 1, 1);
const Instant kYearEnd = Instant::utc(2026, 12, 31);

struct RecurrenceFile {
    std::unique_ptr<AppDatabase> database = bench::openPlannerFile(QStringLiteral("recurrence"));
    Instant now = Instant::utc(2026, 1, 1, 9);
    SqliteTaskRecurrenceRepository store{*database, [this] { return now; }};
    std::vector<qint64> dailySeries;

    RecurrenceFile()
    {
        std::vector<std::pair<qint64, RecurrenceSchedule>> series;
        for (int i = 0; i < kDailySeries + kWeeklySeries; ++i) {
            const bool isDaily = i < kDailySeries;
            const RecurrenceSchedule schedule =
                isDaily ? RecurrenceSchedule(kYearStart, RecurrenceFrequency::daily, 1)
                        : RecurrenceSchedule(Instant::utc(2025, 12, 1), RecurrenceFrequency::weekly, 1, std::nullopt,
                                             {1 + i % 7});
            const Task first = store.createSeries(
                schedule, TaskRecurrenceTemplate({.title = QStringLiteral("Seri %1").arg(i), .isMeaningful = true}));
            series.emplace_back(*first.recurrenceSeriesId(), schedule);
            if (isDaily)
                dailySeries.push_back(*first.recurrenceSeriesId());
        }
        database->exclusive([&](SqlConnection &db) {
            SqlTransaction transaction(db);
            for (const auto &[seriesId, schedule] : series) {
                const QString syncId = db.query(QStringLiteral("SELECT sync_id FROM task_recurrence_series WHERE id = ?"),
                                                {seriesId})
                                           .front()
                                           .text(QStringLiteral("sync_id"));
                const std::vector<Instant> days = schedule.occurrencesInRange(kYearStart, kYearEnd);
                // Every fifth day of a daily series, the first 40 weeks of a weekly one.
                const std::size_t step = days.size() > 200 ? 5 : 1;
                for (int k = 0; k < kOverridesPerSeries; ++k) {
                    const Instant &day = days.at(std::size_t(k) * step);
                    db.insert(QStringLiteral("task_recurrence_overrides"),
                              {{QStringLiteral("series_id"), seriesId},
                               {QStringLiteral("occurrence_date"), dateKey(day)},
                               {QStringLiteral("scope"), QStringLiteral("single")},
                               {QStringLiteral("operation"), QStringLiteral("skip")},
                               {QStringLiteral("snapshot_json"), QStringLiteral("{}")},
                               {QStringLiteral("created_at"), QStringLiteral("2025-12-01T00:00:00.000Z")},
                               {QStringLiteral("updated_at"), QStringLiteral("2025-12-01T00:00:00.000Z")},
                               {QStringLiteral("sync_id"),
                                RecurrenceSchedule::overrideSyncId(syncId, day, RecurrenceOverrideScope::single)}});
                }
            }
            transaction.commit();
        });
        const qint64 overrides = database->read([](SqlConnection &db) {
            return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM task_recurrence_overrides")).front().integer(QStringLiteral("n"));
        });
        if (overrides != (kDailySeries + kWeeklySeries) * kOverridesPerSeries)
            std::abort();
    }

    qint64 openTaskOf(qint64 seriesId)
    {
        return database->read([&](SqlConnection &db) {
            return db.query(QStringLiteral("SELECT id FROM tasks WHERE recurrence_series_id = ? "
                                           "AND status IN ('active', 'planned') LIMIT 1"),
                            {seriesId})
                .front()
                .integer(QStringLiteral("id"));
        });
    }
};

RecurrenceFile &recurrenceFile()
{
    static RecurrenceFile file;
    return file;
}

void BM_OccurrencesInRangeYear(benchmark::State &state)
{
    RecurrenceFile &file = recurrenceFile();
    std::size_t entries = 0;
    for (auto _ : state) {
        const std::vector<RecurrenceCalendarOccurrence> year = file.store.occurrencesInRange(kYearStart, kYearEnd);
        entries = year.size();
        benchmark::DoNotOptimize(year.data());
    }
    state.counters["entries"] = double(entries);
}

// Each iteration completes the current occurrence of the next daily series; the lookup of
// that task is not timed.
void BM_CompleteOccurrence(benchmark::State &state)
{
    RecurrenceFile &file = recurrenceFile();
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 taskId = file.openTaskOf(file.dailySeries[next++ % file.dailySeries.size()]);
        state.ResumeTiming();
        const RecurrenceCompletionResult result = file.store.completeOccurrence(taskId);
        benchmark::DoNotOptimize(result.task.id());
    }
}

} // namespace

BENCHMARK(BM_OccurrencesInRangeYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompleteOccurrence)->Unit(benchmark::kMicrosecond)->Iterations(1000);
