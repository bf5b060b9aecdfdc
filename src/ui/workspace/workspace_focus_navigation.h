#pragma once

#include "ui/workspace/desktop_workspace_location.h"
#include "domain/models/focus/focus_navigation_target.h"

#include <QString>
#include <optional>

namespace orvel {

enum class FocusNavigationAction {
    none,
    showLocation,     // DesktopWorkspaceRoutes::navigateTo with `location`
    openTask,         // openWorkspacePage(`routeKey`) with the task's detail page
    openCategoryTime, // the same with the category's time records, once the category is found
    openIdea,         // the same with the idea's detail page, once the idea is found
};

// What opening a target of the focus page does. For a category or an idea the caller first
// reads the categories (the creator workspace summary) and opens the page only when the page
// still exists and the record with `id` is there.
struct FocusNavigation {
    FocusNavigationAction action = FocusNavigationAction::none;
    std::optional<DesktopWorkspaceLocation> location{};
    qint64 id = 0;
    QString routeKey{};
    bool operator==(const FocusNavigation &other) const = default;
};

FocusNavigation focusNavigationFor(const FocusNavigationTarget &target, bool creatorEnabled);

} // namespace orvel
