#include "ui/workspace/workspace_page_opening.h"

#include "ui/workspace/desktop_tab_scope.h"
#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/desktop_workspace_scope_view.h"
#include "ui/workspace/workspace_page_stack.h"
#include "ui/workspace/workspace_tab.h"
#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Stands in for the page stack a widget outside every stack lacks; used only if the page must
// really be pushed there.
class MissingPageStack : public WorkspaceNavigator {
public:
    void push(std::shared_ptr<WorkspaceRoute>) override
    {
        throw StateError(u"openWorkspacePage: the widget lies under no page stack"_s);
    }
};

} // namespace

void openWorkspacePage(const QWidget *context, WorkspacePageBuilder page, const QString &routeKey,
                       WorkspacePageFinished finished)
{
    MissingPageStack missing;
    WorkspaceNavigator *nearest = WorkspacePageStack::nearest(context);
    openWorkspacePage(DesktopWorkspaceScopeView::maybeOf(context), DesktopTabScope::maybeTabOf(context),
                      nearest ? *nearest : missing, std::move(page), routeKey, std::move(finished));
}

} // namespace orvel
