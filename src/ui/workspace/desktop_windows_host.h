#pragma once

#include "ui/workspace/desktop_workspace_routes.h"
#include "services/close/close_preparation.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace orvel {

class DesktopWorkspaceController;
class DesktopWorkspaceScopeView;
class MethodChannel;
class WorkspacePageStack;

// The view below the root view: owns the process's one workspace controller and its routes,
// gives the window its workspace scope, builds the window's application view, brings the
// window to the front on every tab selection ("activatePrimary" over "orvel/window_lifecycle",
// failures ignored) and answers that the primary window may close. There is one window, 0.
class DesktopWindowsHost : public QWidget {
public:
    // Builds a window's application view inside its scope; `canClose` is the window's close check.
    using WindowBuilder = std::function<QWidget *(const DesktopWorkspaceScope &scope, CloseCheck canClose)>;

    // `windowLifecycle` is the program's end of "orvel/window_lifecycle"; null sends nothing.
    DesktopWindowsHost(std::shared_ptr<MethodChannel> windowLifecycle, WindowBuilder windowBuilder,
                       QWidget *parent = nullptr);
    // Destroys the window's views, then disposes the controller and the routes.
    ~DesktopWindowsHost() override;

    DesktopWorkspaceController &controller() const { return *_controller; }
    DesktopWorkspaceRoutes &routes() const { return *_routes; }
    // Window 0's root page stack, above the built application view: pages opened outside
    // every tab are pushed there.
    WorkspacePageStack *primaryNavigator() const { return _primaryNavigator; }

private:
    void _activate(int windowId);
    static std::optional<bool> _canClosePrimary();

    std::shared_ptr<MethodChannel> _windowLifecycle;
    std::unique_ptr<DesktopWorkspaceRoutes> _routes;
    std::unique_ptr<DesktopWorkspaceController> _controller;
    DesktopWorkspaceScopeView *_primary = nullptr;
    WorkspacePageStack *_primaryNavigator = nullptr;
};

} // namespace orvel
