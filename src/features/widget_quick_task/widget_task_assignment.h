#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"

#include <optional>
#include <vector>

namespace orvel {

enum class WidgetTaskAssignmentKind { unassigned, category, platform };

// Where the quick-task window's new task goes: nowhere, to a category or to a platform.
struct WidgetTaskAssignment {
    WidgetTaskAssignmentKind kind = WidgetTaskAssignmentKind::unassigned;
    std::optional<qint64> categoryId{};
    std::optional<qint64> platformId{};

    // The selection as it stands against the usable lists: both ids selected, or an id that
    // names nothing usable, is unassigned; a category id is asked first.
    static WidgetTaskAssignment fromSelection(const std::vector<Category> &categories,
                                              std::optional<qint64> selectedCategoryId,
                                              std::optional<qint64> selectedPlatformId,
                                              const std::vector<CreatorPlatform> &platforms);

    bool operator==(const WidgetTaskAssignment &) const = default;
};

} // namespace orvel
