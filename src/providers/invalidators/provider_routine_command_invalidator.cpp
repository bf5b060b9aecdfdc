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

void ProviderRoutineCommandInvalidator::invalidateRoutineCompletions(qint64 routineId)
{
    // A repetition writes only its routine's completions: the routines, their tasks and time
    // records (and the focus and calendar views built from those) stay as stored. The focus
    // views that show last completion dates watch them and follow.
    _ref.invalidate(routineCompletionCountsProvider(routineId), routineLastCompletionDatesProvider,
                    routineTodayCompletionCountsProvider);
}

} // namespace orvel
