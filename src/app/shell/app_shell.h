#pragma once

#include "app/shell/timer_dock.h"
#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/desktop_workspace_view.h"

#include <QSize>
#include <QWidget>

namespace orvel {

class ProviderContainer;
class Sidebar;
class WorkspaceFeatureSwitches;
class WorkspacePageRegistry;
struct SidebarState;

// How the shell lays itself out in the space it has: icons only in the sidebar below 1200 px
// of width or while the window shows two panes, less vertical space below 760 px of height.
struct AppShellLayout {
    bool compact = false;
    bool dense = false;
};
AppShellLayout appShellLayoutFor(QSize available, bool split);

// The frame of a desktop window: the sidebar, and beside it the window's workspace view over
// the build's version label (keyed "app-version-label"). A tap on a sidebar entry shows its
// section in the window's focused pane and records the screen's telemetry event. Follows the
// workspace controller, its own size and the feature switches by rebuilding the sidebar; the
// workspace view is built once, from `viewInputs`. Runs inside the window's scope; the
// container, the scope's controller, the registry and the switches must outlive it.
class AppShell : public QWidget {
public:
    AppShell(const ProviderContainer &container, const DesktopWorkspaceScope &scope,
             const WorkspacePageRegistry &pages, WorkspaceFeatureSwitches &features,
             DesktopWorkspaceViewInputs viewInputs, TimerDockActions timerActions = {}, QWidget *parent = nullptr);
    ~AppShell() override;

    DesktopWorkspaceView *workspaceView() const { return _view; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    SidebarState _sidebarState() const;
    void _refresh();
    void _select(WorkspaceSection section);

    DesktopWorkspaceScope _scope;
    WorkspaceFeatureSwitches &_features;
    Sidebar *_sidebar = nullptr;
    DesktopWorkspaceView *_view = nullptr;
    int _controllerListener = 0;
    int _featuresListener = 0;
};

} // namespace orvel
