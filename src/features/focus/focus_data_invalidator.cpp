/*
 * Marks the focus page's read models as stale in one pass, the categories, tasks and routines
 * before the focus figures, so that a retry loads them again.
 */
#include "features/focus/focus_data_invalidator.h"

#include "providers/container/provider_ref.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"

namespace orvel {

void retryFocusProviders(const ProviderRef &ref, bool creatorEnabled)
{
    ref.invalidate(categoriesProvider);
    ref.invalidate(allCategoriesProvider);
    ref.invalidate(workspaceTasksProvider);
    ref.invalidate(routinesProvider);
    ref.invalidate(routineLastCompletionDatesProvider);
    ref.invalidate(focusTimeSnapshotProvider);
    ref.invalidate(focusDerivedDataProvider);
    ref.invalidate(focusWeeklyPlanProvider);
    // While the creator workspace is off the page does not watch its summary, so there is nothing
    // of it to retry.
    if (!creatorEnabled)
        return;
    ref.invalidate(creatorWorkspaceSummaryProvider);
    ref.invalidate(creatorPlatformsProvider);
}

} // namespace orvel
