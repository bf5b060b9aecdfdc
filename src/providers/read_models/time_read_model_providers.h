#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider_family.h"
#include "providers/read_models/task_detail_time_history_query.h"
#include "domain/models/time_entry.h"

#include <map>
#include <vector>

namespace orvel {

// Recorded seconds per task id.
extern const FutureProvider<std::map<qint64, qint64>> taskTimeTotalsProvider;
// Recorded seconds of a task and all its descendants, by the task's id.
extern const ProviderFamily<FutureProvider<qint64>, qint64> taskDetailTotalSecondsProvider;
// The newest time records of a task and its descendants: one more than the screen shows,
// so it can tell whether more exist.
extern const ProviderFamily<FutureProvider<std::vector<TimeEntry>>, TaskDetailTimeHistoryQuery>
    taskDetailTimeEntriesProvider;

} // namespace orvel
