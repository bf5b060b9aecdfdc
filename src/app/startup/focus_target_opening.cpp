#include "app/startup/focus_target_opening.h"

#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/workspace_focus_navigation.h"
#include "features/tasks/detail/task_detail_page.h"

namespace orvel {

void openFocusTarget(QWidget *page, const ProviderContainer &container, const WorkspaceSectionPageContext &context,
                     const FocusNavigationTarget &target)
{
    const FocusNavigation navigation = focusNavigationFor(target, context.features.creator);
    switch (navigation.action) {
    case FocusNavigationAction::openTask:
        openTaskDetailPage(page, container, navigation.id);
        return;
    case FocusNavigationAction::showLocation:
        if (context.pages.isOffered(navigation.location->section, context.features))
            context.scope.routes.navigateTo(context.scope, *navigation.location);
        return;
    case FocusNavigationAction::openCategoryTime:
    case FocusNavigationAction::openIdea:
    case FocusNavigationAction::none:
        return;
    }
}

} // namespace orvel
