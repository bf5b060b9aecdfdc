#include "providers/invalidators/provider_task_recurrence_command_invalidator.h"

namespace orvel {

void ProviderTaskRecurrenceCommandInvalidator::invalidateRecurrenceData(std::optional<qint64> taskId)
{
    _ref.invalidate({"taskRecurrenceSeriesProvider", "workspaceTasksProvider", "taskWorkspaceViewProvider",
                     "archivedTaskPageProvider", "archivedTaskCountProvider"});
    if (taskId)
        _ref.invalidateMember("taskByIdProvider", *taskId);
    _ref.invalidate({"focusTaskProvider", "chainStatsProvider", "calendarEventsProvider", "focusTimeSnapshotProvider",
                     "focusDerivedDataProvider"});
}

} // namespace orvel
