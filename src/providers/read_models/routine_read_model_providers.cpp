/*
 * Supplies the routine views with their lists, completion counts and tracked time, and also holds
 * the streak and the current focus task. Plain reads go through storeCall or storeCallByKey. Reads
 * that depend on today take the clock while the provider builds and capture the result, so a
 * cached value keeps describing the day it was built on until something makes it build again.
 */
#include "providers/read_models/routine_read_model_providers.h"

#include "providers/read_models/calendar_days.h"
#include "providers/read_models/store_call.h"
#include "providers/store_providers.h"

namespace orvel {
namespace {

// Together with today this gives 365 days: on 31 December 2023 the history starts on 1 January
// 2023.
constexpr int kHistoryDaysBeforeToday = 364;

// The body of a provider that asks the routine store about the moment it builds.
template <class Call>
auto routinesAtBuildTime(Call call)
{
    using Value = std::invoke_result_t<Call &, RoutineRepository &, const Instant &>;
    // The value type is deduced from what the call returns, so one helper serves any routine query
    // that takes a moment.
    return [call](ProviderRef &ref) -> FutureWork<Value> {
        const auto routines = ref.watch(routineRepositoryProvider);
        // Taken here and not inside the returned function, so the query is about the moment of the
        // build even if it runs later.
        const Instant now = Instant::now();
        return [routines, call, now] { return call(*routines, now); };
    };
}

} // namespace

const FutureProvider<std::vector<Routine>> routinesProvider(
    "routinesProvider", storeCall(routineRepositoryProvider, [](RoutineRepository &routines) { return routines.list(); }));

const FutureProvider<std::map<qint64, Instant>> routineLastCompletionDatesProvider(
    "routineLastCompletionDatesProvider",
    storeCall(routineRepositoryProvider, [](RoutineRepository &routines) { return routines.listLastCompletionDates(); }));

const FutureProvider<std::map<qint64, qint64>> routineTodayCompletionCountsProvider(
    "routineTodayCompletionCountsProvider", routinesAtBuildTime([](RoutineRepository &routines, const Instant &now) {
        return routines.listTodayCompletionCounts(now);
    }));

const FutureProvider<std::map<qint64, qint64>> routineTodayDurationSecondsProvider(
    "routineTodayDurationSecondsProvider", routinesAtBuildTime([](RoutineRepository &routines, const Instant &now) {
        return routines.listTodayDurationSeconds(now);
    }));

// Uses the same repository method as today's counts, with the key in place of the current moment,
// so any day can be asked for.
const ProviderFamily<FutureProvider<std::map<qint64, qint64>>, Instant> routineCompletionCountsOnDateProvider(
    "routineCompletionCountsOnDateProvider",
    storeCallByKey<Instant>(routineRepositoryProvider, [](RoutineRepository &routines, const Instant &day) {
        return routines.listTodayCompletionCounts(day);
    }));

const ProviderFamily<FutureProvider<std::map<QString, qint64>>, qint64> routineCompletionCountsProvider(
    "routineCompletionCountsProvider", [](ProviderRef &ref, qint64 routineId) -> FutureWork<std::map<QString, qint64>> {
        const auto routines = ref.watch(routineRepositoryProvider);
        // Both edges are starts of local days, so the time of day at which the provider builds
        // does not shift the window.
        const Instant today = startOfLocalDay(Instant::now());
        const Instant first = addCalendarDays(today, -kHistoryDaysBeforeToday);
        return [routines, routineId, first, today] { return routines->listCompletionCountsBetween(routineId, first, today); };
    });

const FutureProvider<std::vector<RoutineTimeEntry>> routineHeatmapTimeEntriesProvider(
    "routineHeatmapTimeEntriesProvider", [](ProviderRef &ref) -> FutureWork<std::vector<RoutineTimeEntry>> {
        const auto entries = ref.watch(routineTimeEntryRepositoryProvider);
        const Instant today = startOfLocalDay(Instant::now());
        const Instant start = addCalendarDays(today, -kHistoryDaysBeforeToday);
        // The end is the start of tomorrow so that today's entries fall inside the window: on 10
        // March it is 11 March 00:00. The completion counts above differ, passing the start of
        // today as their last argument.
        const Instant end = addCalendarDays(today, 1);
        return [entries, start, end] { return entries->listBetween(start, end); };
    });

// Read from the daily records and not from the routines, so changes to those records have to drop
// it by name.
const FutureProvider<StreakStats> chainStatsProvider(
    "chainStatsProvider",
    storeCall(dailyRecordRepositoryProvider, [](DailyRecordRepository &records) { return records.streakStats(); }),
    ProviderLifetime::autoDispose);

// The optional leaves room for no task being in focus, so views must check it before using the
// task.
const FutureProvider<std::optional<Task>> focusTaskProvider(
    "focusTaskProvider", storeCall(taskRepositoryProvider, [](TaskRepository &tasks) { return tasks.currentFocus(); }),
    ProviderLifetime::autoDispose);

} // namespace orvel
