/*
 * Carries a category change past the category lists into tasks, routines, focus statistics and the
 * calendar. No category id is passed, so the whole set is dropped for each change.
 */
#include "providers/invalidators/provider_category_command_invalidator.h"

#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"

namespace orvel {

void ProviderCategoryCommandInvalidator::invalidateCategoryData()
{
    // The workspace task list and the view ordered from it are both named.
    _ref.invalidate(categoriesProvider, allCategoriesProvider, categoryUsageCountsProvider, workspaceTasksProvider,
                    routineTasksProvider, taskWorkspaceViewProvider, routinesProvider, focusTimeSnapshotProvider,
                    focusDerivedDataProvider, focusWeeklyPlanProvider, calendarEventsProvider);
}

} // namespace orvel
