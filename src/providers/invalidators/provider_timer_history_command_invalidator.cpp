#include "providers/invalidators/provider_timer_history_command_invalidator.h"

#include "providers/core_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"

namespace orvel {

void ProviderTimerHistoryCommandInvalidator::invalidateTimerHistoryData()
{
    _ref.invalidate(timerHistoryProvider, timerTrashProvider, timerRecordTargetsProvider, taskTimeTotalsProvider);
    // Raised before the snapshot is dropped, so the snapshot that rebuilds sees the new revision.
    _ref.bump(focusTimeSnapshotRevisionProvider);
    _ref.invalidate(focusTimeSnapshotProvider, focusDerivedDataProvider, focusWeeklyPlanProvider);
}

} // namespace orvel
