#include "providers/invalidators/provider_routine_command_invalidator.h"

namespace orvel {

void ProviderRoutineCommandInvalidator::invalidateRoutineData()
{
    _ref.invalidate({"routinesProvider", "categoryUsageCountsProvider", "routineTasksProvider",
                     "taskWorkspaceViewProvider", "routineLastCompletionDatesProvider",
                     "routineTodayCompletionCountsProvider", "routineTodayDurationSecondsProvider",
                     "routineHeatmapTimeEntriesProvider", "routineCompletionCountsProvider",
                     "focusTimeSnapshotProvider", "focusDerivedDataProvider", "calendarEventsProvider"});
}

} // namespace orvel
