#pragma once

#include "ui/workspace/desktop_workspace_location.h"
#include "ui/workspace/desktop_workspace_locations.h"
#include "ui/workspace/workspace_route.h"

#include <QString>
#include <map>
#include <memory>

namespace orvel {

class DesktopWorkspaceController;
class DesktopWorkspaceRoutes;
class WorkspaceNavigator;
class WorkspaceTab;

// What every view of one window can reach: the workspace, its routes and the window's id.
struct DesktopWorkspaceScope {
    DesktopWorkspaceController &controller;
    DesktopWorkspaceRoutes &routes;
    int windowId = 0;
};

// Per windows host: the current location of each section, and the detail pages open in tabs
// by route key, so that opening the same page twice selects the tab that already shows it.
class DesktopWorkspaceRoutes {
public:
    DesktopWorkspaceRoutes();
    ~DesktopWorkspaceRoutes();
    DesktopWorkspaceRoutes(const DesktopWorkspaceRoutes &) = delete;
    DesktopWorkspaceRoutes &operator=(const DesktopWorkspaceRoutes &) = delete;

    DesktopWorkspaceLocations &locations() { return _locations; }
    const DesktopWorkspaceLocations &locations() const { return _locations; }

    // Stores the location for its section, then shows the section in the window's focused pane.
    void navigateTo(const DesktopWorkspaceScope &scope, const DesktopWorkspaceLocation &location);

    // Opens a detail page on the tab's navigator, or selects the tab that already shows the page
    // of `routeKey`. `finished` hears once: when the page has finished (with the error that
    // ended the wait, if any), or at once when a tab was selected or the tab's navigator is
    // not built.
    void open(DesktopWorkspaceController &controller, const std::shared_ptr<WorkspaceTab> &tab,
              WorkspacePageBuilder page, const QString &routeKey, WorkspacePageFinished finished = {});

    // Releases the locations' listeners.
    void dispose();

private:
    struct OpenRoute {
        std::shared_ptr<WorkspaceRoute> route;
        int tabId = 0;
    };
    using OpenRoutes = std::map<QString, OpenRoute>;

    // Shared with the pushed routes, which may finish after the routes object is gone.
    std::shared_ptr<OpenRoutes> _openRoutes;
    DesktopWorkspaceLocations _locations;
};

// How any page opens a detail page. Inside the workspace (`scope` given) it opens in `tab`,
// the caller's own tab, or, for a caller outside any tab, in the active tab of the window's
// focused pane, through DesktopWorkspaceRoutes::open. Without a scope or a tab the page is
// pushed on `nearest`, the caller's nearest navigator. `finished` as for open.
void openWorkspacePage(const DesktopWorkspaceScope *scope, std::shared_ptr<WorkspaceTab> tab,
                       WorkspaceNavigator &nearest, WorkspacePageBuilder page, const QString &routeKey,
                       WorkspacePageFinished finished = {});

} // namespace orvel
