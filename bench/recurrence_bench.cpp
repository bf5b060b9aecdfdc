/*
 * Times how long a recurrence schedule takes to list its occurrences within 2026. Each benchmark
 * builds one schedule starting in 2015 and hands it to a shared loop, which asks for the same
 * range every time and publishes the length of the last list as a counter. The schedule is built
 * before the loop, so its construction is not timed.
 */
#include "domain/recurrence/recurrence_schedule.h"

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

const Instant kRangeStart = Instant::utc(2026, 1, 1);
const Instant kRangeEnd = Instant::utc(2026, 12, 31);

// A schedule that began years before the range, so the walk must start near the range.
void runYear(benchmark::State &state, const RecurrenceSchedule &schedule, int limit)
{
    std::size_t days = 0;
    for (auto _ : state) {
        const auto occurrences = schedule.occurrencesInRange(kRangeStart, kRangeEnd, limit);
        days = occurrences.size();
        benchmark::DoNotOptimize(occurrences.data());
    }
    state.counters["days"] = static_cast<double>(days);
}

void BM_DailyYear(benchmark::State &state)
{
    runYear(state, RecurrenceSchedule(Instant::utc(2015, 3, 4), RecurrenceFrequency::daily, 1), 256);
}

void BM_WeeklyYear(benchmark::State &state)
{
    runYear(state, RecurrenceSchedule(Instant::utc(2015, 3, 4), RecurrenceFrequency::weekly, 1, std::nullopt, {2}), 256);
}

void BM_SelectedWeekdaysYear(benchmark::State &state)
{
    runYear(state,
            RecurrenceSchedule(Instant::utc(2015, 3, 4), RecurrenceFrequency::selectedWeekdays, 2, std::nullopt,
                               {1, 3, 5}),
            256);
}

void BM_MonthlyYear(benchmark::State &state)
{
    // Five months of the year have no 31st, so this start makes the listing deal with short
    // months.
    runYear(state, RecurrenceSchedule(Instant::utc(2015, 1, 31), RecurrenceFrequency::monthly, 1), 256);
}

void BM_DailyFirstDay(benchmark::State &state)
{
    // With a limit of 1 the cost is mostly that of reaching the range, not of filling a list.
    runYear(state, RecurrenceSchedule(Instant::utc(2015, 3, 4), RecurrenceFrequency::daily, 3), 1);
}

} // namespace

BENCHMARK(BM_DailyYear);
BENCHMARK(BM_WeeklyYear);
BENCHMARK(BM_SelectedWeekdaysYear);
BENCHMARK(BM_MonthlyYear);
BENCHMARK(BM_DailyFirstDay);
