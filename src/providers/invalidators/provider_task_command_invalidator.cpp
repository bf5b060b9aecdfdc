#include "providers/invalidators/provider_task_command_invalidator.h"

#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/store_providers.h"
#include "application/tasks/workspace_task_patch.h"

namespace orvel {

void ProviderTaskCommandInvalidator::invalidateTasks(const TaskListInvalidation &lists)
{
    if (lists.workspace) {
        if (lists.onlyTask)
            _patchWorkspace(*lists.onlyTask);
        else
            _ref.invalidate(workspaceTasksProvider);
        _ref.invalidate(categoryUsageCountsProvider, taskRecurrenceSeriesProvider);
    }
    if (lists.routine)
        _ref.invalidate(routineTasksProvider);
    if (lists.tree)
        _ref.invalidate(taskTreeProvider);
    if (lists.archived)
        _ref.invalidate(archivedTaskPageProvider, archivedTaskCountProvider);
}

// The one changed row, read back from the store, goes into the loaded list and into the view
// ordered from it: a long list is not read again for it, nor the view sorted again. The row
// keeps its place in both, as `patchWorkspaceTask` takes it only then.
void ProviderTaskCommandInvalidator::_patchWorkspace(qint64 taskId)
{
    std::optional<std::optional<Task>> stored;
    const auto patched = [&](const std::vector<Task> &loaded) -> std::optional<std::vector<Task>> {
        try {
            if (!stored)
                stored = _ref.read(taskRepositoryProvider)->findById(taskId);
            return patchWorkspaceTask(loaded, taskId, *stored);
        } catch (...) {
            return std::nullopt; // the list is read again instead; the write itself succeeded
        }
    };
    _ref.patch(workspaceTasksProvider, patched, taskWorkspaceViewProvider, patched);
}

void ProviderTaskCommandInvalidator::invalidateTaskById(qint64 taskId) { _ref.invalidate(taskByIdProvider(taskId)); }

void ProviderTaskCommandInvalidator::invalidateFocusTask() { _ref.invalidate(focusTaskProvider); }

void ProviderTaskCommandInvalidator::invalidateChainStats() { _ref.invalidate(chainStatsProvider); }

void ProviderTaskCommandInvalidator::invalidateCalendarEvents() { _ref.invalidate(calendarEventsProvider); }

} // namespace orvel
