#include "app/startup/desktop_workspace_pages.h"

#include "features/tasks/tasks_page.h"

namespace orvel {

WorkspacePageRegistry desktopWorkspacePages(const ProviderContainer &container)
{
    WorkspacePageRegistry pages;
    pages.add(1, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        return new TasksPage(container, context.location ? context.location->taskId : std::nullopt);
    });
    return pages;
}

} // namespace orvel
