#include "ui/workspace/desktop_windows_host.h"

#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/desktop_workspace_scope_view.h"
#include "ui/workspace/workspace_page_stack.h"
#include "core/platform/method_channel.h"
#include "core/platform/window_lifecycle_channel.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kPrimaryWindowId = 0;

} // namespace

DesktopWindowsHost::DesktopWindowsHost(std::shared_ptr<MethodChannel> windowLifecycle, WindowBuilder windowBuilder,
                                       QWidget *parent)
    : QWidget(parent), _windowLifecycle(std::move(windowLifecycle)),
      _routes(std::make_unique<DesktopWorkspaceRoutes>()),
      _controller(std::make_unique<DesktopWorkspaceController>([this](int windowId) { _activate(windowId); }))
{
    setObjectName(u"desktop-windows-host"_s);
    const DesktopWorkspaceScope scope{*_controller, *_routes, kPrimaryWindowId};
    _primary = new DesktopWorkspaceScopeView(scope, this);
    _primary->setObjectName(u"desktop-workspace-scope-0"_s);
    // The window's own page stack, over which pages opened outside every tab are pushed.
    QWidget *view = windowBuilder ? windowBuilder(_primary->scope(), &DesktopWindowsHost::_canClosePrimary) : nullptr;
    _primaryNavigator = new WorkspacePageStack(view ? view : new QWidget);
    _primaryNavigator->setObjectName(u"desktop-window-navigator-0"_s);
    _primary->setChild(_primaryNavigator);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_primary);
}

DesktopWindowsHost::~DesktopWindowsHost()
{
    // The views listen to the controller and the routes: they go first.
    delete _primary;
    _controller->dispose();
    _routes->dispose();
}

void DesktopWindowsHost::_activate(int windowId)
{
    if (windowId != kPrimaryWindowId || !_windowLifecycle)
        return;
    // Sent, not awaited; a native side that does not answer changes nothing here.
    try {
        _windowLifecycle->invokeMethod(window_lifecycle::activatePrimary());
    } catch (...) {
    }
}

std::optional<bool> DesktopWindowsHost::_canClosePrimary()
{
    return true; // no secondary window is ever open
}

} // namespace orvel
