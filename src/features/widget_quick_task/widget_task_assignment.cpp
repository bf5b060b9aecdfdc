/*
 * Checks a selected category or platform id against the given lists and keeps it only when it is
 * found there.
 */
#include "features/widget_quick_task/widget_task_assignment.h"

#include <algorithm>

namespace orvel {

WidgetTaskAssignment WidgetTaskAssignment::fromSelection(const std::vector<Category> &categories,
                                                         std::optional<qint64> selectedCategoryId,
                                                         std::optional<qint64> selectedPlatformId,
                                                         const std::vector<CreatorPlatform> &platforms)
{
    if (selectedCategoryId && selectedPlatformId)
        return {};
    if (selectedCategoryId) {
        if (std::ranges::find(categories, selectedCategoryId, &Category::id) != categories.end())
            return {WidgetTaskAssignmentKind::category, selectedCategoryId};
        return {};
    }
    // The id is tested before the search because an empty optional would equal the unset id of a
    // platform. A selected category never gets here, even when its list lacks it.
    if (selectedPlatformId && std::ranges::find(platforms, selectedPlatformId, &CreatorPlatform::id) != platforms.end())
        return {WidgetTaskAssignmentKind::platform, std::nullopt, selectedPlatformId};
    return {};
}

} // namespace orvel
