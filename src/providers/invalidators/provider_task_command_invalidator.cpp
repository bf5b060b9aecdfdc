#include "providers/invalidators/provider_task_command_invalidator.h"

namespace orvel {

void ProviderTaskCommandInvalidator::invalidateTasks(const TaskListInvalidation &lists)
{
    if (lists.workspace)
        _ref.invalidate({"workspaceTasksProvider", "categoryUsageCountsProvider", "taskRecurrenceSeriesProvider"});
    if (lists.routine)
        _ref.invalidate({"routineTasksProvider"});
    if (lists.tree)
        _ref.invalidate({"taskTreeProvider"});
    if (lists.archived)
        _ref.invalidate({"archivedTaskPageProvider", "archivedTaskCountProvider"});
}

void ProviderTaskCommandInvalidator::invalidateTaskById(qint64 taskId) { _ref.invalidateMember("taskByIdProvider", taskId); }

void ProviderTaskCommandInvalidator::invalidateFocusTask() { _ref.invalidate({"focusTaskProvider"}); }

void ProviderTaskCommandInvalidator::invalidateChainStats() { _ref.invalidate({"chainStatsProvider"}); }

void ProviderTaskCommandInvalidator::invalidateCalendarEvents() { _ref.invalidate({"calendarEventsProvider"}); }

} // namespace orvel
