#include "providers/invalidators/provider_routine_command_invalidator.h"

#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"

namespace orvel {

void ProviderRoutineCommandInvalidator::invalidateRoutineData(std::optional<qint64> completionsOf)
{
    _ref.invalidate(routinesProvider, categoryUsageCountsProvider, routineTasksProvider, taskWorkspaceViewProvider,
                    routineLastCompletionDatesProvider, routineTodayCompletionCountsProvider,
                    routineTodayDurationSecondsProvider, routineHeatmapTimeEntriesProvider);
    // A repetition changes its own routine's year of counts; reloading every routine's would make
    // one tap on a card cost as much as the whole page.
    if (completionsOf)
        _ref.invalidate(routineCompletionCountsProvider(*completionsOf));
    else
        _ref.invalidate(routineCompletionCountsProvider);
    _ref.invalidate(focusTimeSnapshotProvider, focusDerivedDataProvider, calendarEventsProvider);
}

} // namespace orvel
