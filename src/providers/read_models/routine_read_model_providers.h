#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider_family.h"
#include "core/utils/instant.h"
#include "domain/models/routine.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/streak_stats.h"
#include "domain/models/task.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace orvel {

extern const FutureProvider<std::vector<Routine>> routinesProvider;
// Routine id to the local midnight of its last day with a completion.
extern const FutureProvider<std::map<qint64, Instant>> routineLastCompletionDatesProvider;
// Routine id to today's completions and recorded seconds; today is taken when the value builds.
extern const FutureProvider<std::map<qint64, qint64>> routineTodayCompletionCountsProvider;
extern const FutureProvider<std::map<qint64, qint64>> routineTodayDurationSecondsProvider;
// Routine id to the completions of the key's day.
extern const ProviderFamily<FutureProvider<std::map<qint64, qint64>>, Instant> routineCompletionCountsOnDateProvider;
// Day key to completions of one routine, from 364 days before today through today.
extern const ProviderFamily<FutureProvider<std::map<QString, qint64>>, qint64> routineCompletionCountsProvider;
// The routine time records that overlap the heatmap's year: from 364 days before today to tomorrow.
extern const FutureProvider<std::vector<RoutineTimeEntry>> routineHeatmapTimeEntriesProvider;
// The current and the longest chain of qualified days.
extern const FutureProvider<StreakStats> chainStatsProvider;
// The task marked current focus that is neither completed nor archived.
extern const FutureProvider<std::optional<Task>> focusTaskProvider;

} // namespace orvel
