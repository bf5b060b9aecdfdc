#include "providers/invalidators/provider_routine_command_invalidator.h"

#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"

namespace orvel {

void ProviderRoutineCommandInvalidator::invalidateRoutineData()
{
    _ref.invalidate(routinesProvider, categoryUsageCountsProvider, routineTasksProvider, taskWorkspaceViewProvider,
                    routineLastCompletionDatesProvider, routineTodayCompletionCountsProvider,
                    routineTodayDurationSecondsProvider, routineHeatmapTimeEntriesProvider,
                    routineCompletionCountsProvider, focusTimeSnapshotProvider, focusDerivedDataProvider,
                    calendarEventsProvider);
}

} // namespace orvel
