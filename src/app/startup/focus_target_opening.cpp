/*
 * Turns a target of the focus page into navigation. focusNavigationFor picks the action, and the
 * switch then either opens a page from the given widget or moves the workspace to a location. A
 * move needs its section to be offered with the context's features, and a category must be among
 * the loaded ones; otherwise nothing opens.
 */
#include "app/startup/focus_target_opening.h"

#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/workspace_focus_navigation.h"
#include "providers/container/provider_container.h"
#include "providers/read_models/category_read_model_providers.h"
#include "features/categories/category_time_entries_page.h"
#include "features/tasks/detail/task_detail_page.h"

#include <algorithm>

namespace orvel {
namespace {

// The focus page shows a category only from the loaded categories it watches itself, so the list
// is there when one is opened; a category that has left it opens nothing.
void openCategoryTime(QWidget *page, const ProviderContainer &container, qint64 categoryId)
{
    const AsyncValue<std::vector<Category>> categories = container.read(categoriesProvider);
    if (!categories.hasValue())
        return;
    // The id is wrapped in an optional for the comparison, so 7 matches a category whose id holds
    // 7 and never one with an empty id.
    const auto found = std::ranges::find(categories.value(), std::optional(categoryId), &Category::id);
    if (found != categories.value().end())
        openCategoryTimeEntriesPage(page, container, *found);
}

} // namespace

void showContentIdea(const WorkspaceSectionPageContext &context, qint64 ideaId)
{
    // The idea travels inside the location, so one navigation carries both the section and the
    // idea.
    const DesktopWorkspaceLocation location{.section = WorkspaceSection::contentProduction, .ideaId = ideaId};
    if (context.pages.isOffered(location.section, context.features))
        context.scope.routes.navigateTo(context.scope, location);
}

void openFocusTarget(QWidget *page, const ProviderContainer &container, const WorkspaceSectionPageContext &context,
                     const FocusNavigationTarget &target)
{
    const FocusNavigation navigation = focusNavigationFor(target, context.features.creator);
    switch (navigation.action) {
    case FocusNavigationAction::openTask:
        openTaskDetailPage(page, container, navigation.id);
        return;
    case FocusNavigationAction::showLocation:
        // This action must come with a location, as it is dereferenced here without a test.
        if (context.pages.isOffered(navigation.location->section, context.features))
            context.scope.routes.navigateTo(context.scope, *navigation.location);
        return;
    case FocusNavigationAction::openCategoryTime:
        openCategoryTime(page, container, navigation.id);
        return;
    case FocusNavigationAction::openIdea:
        // Goes through the shared function, which makes its own check that the section is offered.
        showContentIdea(context, navigation.id);
        return;
    case FocusNavigationAction::none:
        return;
    }
}

} // namespace orvel
