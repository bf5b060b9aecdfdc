/*
 * Checks how the windows host ties together a window's view, its scope, the shared controller and
 * the channel to the native side. The host calls a builder with the scope and a close check, and
 * the tests keep what it was given to compare with what lookups from the widgets find. Tab
 * selections are followed over a connected channel to the handler at its native end. The last test
 * destroys the host and reads the state left in a tab.
 */
#include "ui/workspace/desktop_windows_host.h"
#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/desktop_workspace_scope_view.h"
#include "ui/workspace/desktop_workspace_view.h"
#include "ui/workspace/workspace_page_stack.h"
#include "core/platform/method_channel.h"
#include "core/platform/window_lifecycle_channel.h"

#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(DesktopWindowsHost, BuildsOneWindowZeroInsideItsScopeAndMayAlwaysClose)
{
    std::vector<int> built;
    CloseCheck canClose;
    const DesktopWorkspaceScope *builtScope = nullptr;
    DesktopWindowsHost host(nullptr, [&](const DesktopWorkspaceScope &scope, CloseCheck check) {
        built.push_back(scope.windowId);
        // Only the address is kept, and it is read after the builder has returned, so the host
        // must keep the scope alive and in place.
        builtScope = &scope;
        canClose = std::move(check);
        return new DesktopWorkspaceView(scope.controller, scope.windowId, {});
    });
    EXPECT_EQ(built, std::vector<int>{0});
    // Stops the test here, since the next line calls the check.
    ASSERT_TRUE(canClose);
    // The answer is an optional, so this asks for a definite yes and not merely for a value that
    // is not a no.
    EXPECT_EQ(canClose(), std::optional<bool>(true));
    EXPECT_EQ(host.findChildren<QWidget *>(u"desktop-workspace-scope-0"_s).size(), 1u);
    EXPECT_EQ(&builtScope->controller, &host.controller());
    EXPECT_EQ(&builtScope->routes, &host.routes());

    // The built view lies under the window's scope and its root page stack.
    auto *view = host.findChild<QWidget *>(u"desktop-workspace-view"_s);
    ASSERT_TRUE(view);
    EXPECT_EQ(DesktopWorkspaceScopeView::maybeOf(view), builtScope);
    EXPECT_EQ(WorkspacePageStack::nearest(view), host.primaryNavigator());
    // The lookup goes up from a widget to the scope around it. The host lies outside that scope,
    // so it finds none.
    EXPECT_FALSE(DesktopWorkspaceScopeView::maybeOf(&host));
    EXPECT_TRUE(view->findChild<QWidget *>(u"workspace-tab-1"_s));
}

TEST(DesktopWindowsHost, EveryTabSelectionAsksTheNativeSideToActivateThePrimaryWindow)
{
    // One end goes to the host and the other stays here to play the native side.
    auto ends = MethodChannel::connect(window_lifecycle::channelName());
    QStringList received;
    ends.native->setMethodCallHandler([&](const MethodCall &call) {
        received << call.method;
        EXPECT_TRUE(call.arguments.is_null());
    });
    DesktopWindowsHost host(ends.program, {});
    host.controller().selectTab(1); // already active: sent all the same
    host.controller().selectTab(1);
    host.controller().openSection(WorkspaceSection::routines, 0, 0);
    // Lets calls that are still waiting in the event queue arrive before they are counted.
    QApplication::processEvents();
    // One call for each of the three actions; opening a section selects a tab and so counts as
    // well.
    EXPECT_EQ(received, (QStringList{u"activatePrimary"_s, u"activatePrimary"_s, u"activatePrimary"_s}));

    // Nobody listening on the native side: the selection still happens.
    ends.native->setMethodCallHandler({});
    // Without a handler the call goes unanswered, but the selection must not depend on a reply.
    EXPECT_TRUE(host.controller().selectTab(1));
    EXPECT_EQ(host.controller().activeTab(0)->id(), 1);
}

TEST(DesktopWindowsHost, TheWindowsViewsGoBeforeTheControllerIsDisposed)
{
    auto host = std::make_unique<DesktopWindowsHost>(nullptr, [](const DesktopWorkspaceScope &scope, CloseCheck) {
        return new DesktopWorkspaceView(scope.controller, scope.windowId, {});
    });
    DesktopWorkspaceController &controller = host->controller();
    // Copied out of the controller because the tab is still read after the host is gone, when
    // `controller` may no longer be used.
    const auto tab = controller.tabs().front();
    // Both must hold before the reset; otherwise the checks after it would pass for a tab that
    // never had a view.
    EXPECT_TRUE(tab->navigator());
    EXPECT_TRUE(tab->focusScope().isAttached());
    host.reset(); // the view detaches from the tab before the controller closes it
    EXPECT_FALSE(tab->navigator());
    EXPECT_TRUE(tab->closed());
}

} // namespace
} // namespace orvel
