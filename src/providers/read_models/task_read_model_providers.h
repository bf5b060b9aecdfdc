#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider_family.h"
#include "providers/read_models/archived_task_page_query.h"
#include "domain/models/archived_task_page.h"
#include "domain/models/task.h"
#include "domain/models/task_tag.h"
#include "domain/recurrence/task_recurrence_series.h"
#include "domain/services/task_index.h"

#include <optional>
#include <vector>

namespace orvel {

// The tasks without a routine that are not archived: the current focus first, then canonical order.
extern const FutureProvider<std::vector<Task>> workspaceTasksProvider;
// The workspace tasks with their index, made off the UI thread each time the list changes.
extern const FutureProvider<IndexedTaskList> workspaceTaskIndexProvider;
// The tasks of routines that are not archived.
extern const FutureProvider<std::vector<Task>> routineTasksProvider;
// The workspace and routine tasks in one display order.
extern const FutureProvider<std::vector<Task>> taskWorkspaceViewProvider;
// The number of roots in the trash.
extern const FutureProvider<qint64> archivedTaskCountProvider;
extern const ProviderFamily<FutureProvider<ArchivedTaskPage>, ArchivedTaskPageQuery> archivedTaskPageProvider;
extern const ProviderFamily<FutureProvider<std::optional<Task>>, qint64> taskByIdProvider;
// A root and all its descendants in any status, by the root's id.
extern const ProviderFamily<FutureProvider<std::vector<Task>>, qint64> taskTreeProvider;
extern const FutureProvider<std::vector<TaskTag>> taskTagsProvider;
extern const ProviderFamily<FutureProvider<std::vector<TaskTag>>, qint64> taskTagsForTaskProvider;
extern const FutureProvider<std::vector<TaskRecurrenceSeries>> taskRecurrenceSeriesProvider;
extern const ProviderFamily<FutureProvider<std::optional<TaskRecurrenceSeries>>, qint64> taskRecurrenceSeriesByIdProvider;

} // namespace orvel
