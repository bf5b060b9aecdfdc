/*
 * Drops cached time values in two groups, one for entries on tasks and one for entries on
 * categories. Both groups include the focus snapshot and the data derived from it, since either
 * kind of entry feeds them.
 */
#include "providers/invalidators/provider_time_entry_command_invalidator.h"

#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"

namespace orvel {

void ProviderTimeEntryCommandInvalidator::invalidateTaskTimeData()
{
    _ref.invalidate(taskDetailTimeEntriesProvider, taskDetailTotalSecondsProvider, taskTimeTotalsProvider,
                    focusTimeSnapshotProvider, focusDerivedDataProvider);
}

void ProviderTimeEntryCommandInvalidator::invalidateCategoryTimeData()
{
    _ref.invalidate(categoryTimeEntryHistoryProvider, focusTimeSnapshotProvider, focusDerivedDataProvider);
}

} // namespace orvel
