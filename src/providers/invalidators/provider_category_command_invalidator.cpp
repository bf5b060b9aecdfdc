#include "providers/invalidators/provider_category_command_invalidator.h"

namespace orvel {

void ProviderCategoryCommandInvalidator::invalidateCategoryData()
{
    _ref.invalidate({"categoriesProvider", "allCategoriesProvider", "categoryUsageCountsProvider",
                     "workspaceTasksProvider", "routineTasksProvider", "taskWorkspaceViewProvider", "routinesProvider",
                     "focusTimeSnapshotProvider", "focusDerivedDataProvider", "focusWeeklyPlanProvider",
                     "calendarEventsProvider"});
}

} // namespace orvel
