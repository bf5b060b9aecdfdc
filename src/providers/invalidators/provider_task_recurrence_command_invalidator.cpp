/*
 * Drops the cached views that a change to a recurring task can reach: the series, the task lists
 * and trash, the streak, the calendar and the focus data.
 */
#include "providers/invalidators/provider_task_recurrence_command_invalidator.h"

#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"

namespace orvel {

void ProviderTaskRecurrenceCommandInvalidator::invalidateRecurrenceData(std::optional<qint64> taskId)
{
    _ref.invalidate(taskRecurrenceSeriesProvider, workspaceTasksProvider, taskWorkspaceViewProvider,
                    archivedTaskPageProvider, archivedTaskCountProvider);
    // Without an id no single-task entry is dropped here; with one, only the entry of that task
    // is.
    if (taskId)
        _ref.invalidate(taskByIdProvider(*taskId));
    _ref.invalidate(focusTaskProvider, chainStatsProvider, calendarEventsProvider, focusTimeSnapshotProvider,
                    focusDerivedDataProvider);
}

} // namespace orvel
