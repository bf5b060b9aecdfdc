#include "app/startup/desktop_workspace_pages.h"

#include "app/startup/focus_target_opening.h"
#include "features/focus/focus_page.h"
#include "features/tasks/page/tasks_page.h"
#include "features/today/today_page.h"

#include <QPointer>
#include <memory>

namespace orvel {

WorkspacePageRegistry desktopWorkspacePages(const ProviderContainer &container)
{
    WorkspacePageRegistry pages;
    pages.add(WorkspaceSection::tasks, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        return new TasksPage(container, context.location ? context.location->taskId : std::nullopt);
    });
    pages.add(WorkspaceSection::today, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        return new TodayPage(container, context.features.creator);
    });
    pages.add(WorkspaceSection::focus, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        // The page is what the targets open from, and it exists only once the opener is made.
        auto from = std::make_shared<QPointer<QWidget>>();
        auto *page = new FocusPage(container, [from, &container, context](const FocusNavigationTarget &target) {
            if (*from)
                openFocusTarget(*from, container, context, target);
        });
        *from = page;
        return page;
    });
    return pages;
}

} // namespace orvel
