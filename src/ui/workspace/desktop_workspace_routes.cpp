/*
 * Opens detail pages in workspace tabs and keeps a record per route key of the route pushed and
 * the tab that got it. The record is written before the push and erased by the route's own finish
 * handler, which holds the record map weakly because it can run after the routes object is gone.
 * Callers with no scope, or with no tab to be found, bypass the records and push on the navigator
 * they pass.
 */
#include "ui/workspace/desktop_workspace_routes.h"

#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/workspace_navigator.h"

namespace orvel {

namespace {

void report(const WorkspacePageFinished &finished, std::exception_ptr error = nullptr)
{
    if (finished)
        finished(std::move(error));
}

} // namespace

DesktopWorkspaceRoutes::DesktopWorkspaceRoutes() : _openRoutes(std::make_shared<OpenRoutes>()) {}

DesktopWorkspaceRoutes::~DesktopWorkspaceRoutes() = default;

void DesktopWorkspaceRoutes::navigateTo(const DesktopWorkspaceScope &scope, const DesktopWorkspaceLocation &location)
{
    checkWorkspaceSection(location.section);
    // Stored before the controller is called, so that code run by navigateSection already finds
    // the new location.
    _locations.store(location);
    scope.controller.navigateSection(location.section, scope.windowId);
}

void DesktopWorkspaceRoutes::open(DesktopWorkspaceController &controller, const std::shared_ptr<WorkspaceTab> &tab,
                                  WorkspacePageBuilder page, const QString &routeKey, WorkspacePageFinished finished)
{
    // A record whose tab was closed names no tab any more and is replaced below.
    const auto open = _openRoutes->find(routeKey);
    if (open != _openRoutes->end() && controller.selectTab(open->second.tabId)) {
        report(finished);
        return;
    }
    WorkspaceNavigator *navigator = tab ? tab->navigator() : nullptr;
    if (!navigator) {
        report(finished);
        return;
    }
    auto route = std::make_shared<WorkspaceRoute>(std::move(page));
    (*_openRoutes)[routeKey] = {route, tab->id()};
    route->onFinished([records = std::weak_ptr<OpenRoutes>(_openRoutes), pushed = std::weak_ptr<WorkspaceRoute>(route),
                       routeKey, finished = std::move(finished)](std::exception_ptr error) {
        if (const auto open = records.lock()) {
            const auto record = open->find(routeKey);
            // The key may have been recorded again for a newer route once this one's tab was
            // closed; comparing routes keeps a late finish from erasing the newer record.
            if (record != open->end() && record->second.route == pushed.lock())
                open->erase(record);
        }
        report(finished, std::move(error));
    });
    // Comes last because it gives up `route`: the record and the finish handler must be in place
    // by then.
    navigator->push(std::move(route));
}

void DesktopWorkspaceRoutes::dispose()
{
    _locations.dispose();
}

void openWorkspacePage(const DesktopWorkspaceScope *scope, std::shared_ptr<WorkspaceTab> tab,
                       WorkspaceNavigator &nearest, WorkspacePageBuilder page, const QString &routeKey,
                       WorkspacePageFinished finished)
{
    if (scope && !tab)
        tab = scope->controller.activeTab(scope->windowId);
    if (!scope || !tab) {
        auto route = std::make_shared<WorkspaceRoute>(std::move(page));
        route->onFinished(std::move(finished));
        nearest.push(std::move(route));
        return;
    }
    scope->routes.open(scope->controller, tab, std::move(page), routeKey, std::move(finished));
}

} // namespace orvel
