#include "providers/invalidators/provider_time_entry_command_invalidator.h"

namespace orvel {

void ProviderTimeEntryCommandInvalidator::invalidateTaskTimeData()
{
    _ref.invalidate({"taskDetailTimeEntriesProvider", "taskDetailTotalSecondsProvider", "taskTimeTotalsProvider",
                     "focusTimeSnapshotProvider", "focusDerivedDataProvider"});
}

void ProviderTimeEntryCommandInvalidator::invalidateCategoryTimeData()
{
    _ref.invalidate({"categoryTimeEntryHistoryProvider", "focusTimeSnapshotProvider", "focusDerivedDataProvider"});
}

} // namespace orvel
