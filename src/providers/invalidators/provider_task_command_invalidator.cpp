#include "providers/invalidators/provider_task_command_invalidator.h"

#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"

namespace orvel {

void ProviderTaskCommandInvalidator::invalidateTasks(const TaskListInvalidation &lists)
{
    if (lists.workspace)
        _ref.invalidate(workspaceTasksProvider, categoryUsageCountsProvider, taskRecurrenceSeriesProvider);
    if (lists.routine)
        _ref.invalidate(routineTasksProvider);
    if (lists.tree)
        _ref.invalidate(taskTreeProvider);
    if (lists.archived)
        _ref.invalidate(archivedTaskPageProvider, archivedTaskCountProvider);
}

void ProviderTaskCommandInvalidator::invalidateTaskById(qint64 taskId) { _ref.invalidate(taskByIdProvider(taskId)); }

void ProviderTaskCommandInvalidator::invalidateFocusTask() { _ref.invalidate(focusTaskProvider); }

void ProviderTaskCommandInvalidator::invalidateChainStats() { _ref.invalidate(chainStatsProvider); }

void ProviderTaskCommandInvalidator::invalidateCalendarEvents() { _ref.invalidate(calendarEventsProvider); }

} // namespace orvel
