#include "app/startup/root_view.h"

#include "core/platform/network_switch.h"
#include "providers/update/update_providers.h"
#include <QTimer>

#include "app/close/focus_timer_shutdown_checkpoint.h"
#include "app/close/window_lifecycle_native_host.h"
#include "app/shell/app_shell.h"
#include "app/shell/timer_dock_screens.h"
#include "app/shell/workspace_feature_feed.h"
#include "app/startup/desktop_workspace_pages.h"
#include "app/startup/editor_transition_refresh.h"
#include "app/startup/main_window_size.h"
#include "app/startup/primary_window_hosts.h"
#include "features/settings/sync_account_recovery_panel.h"
#include "features/settings/sync_status_button.h"
#include "providers/persisted_data_view_invalidator.h"
#include "providers/sync/sync_account_providers.h"
#include "sync/config/sync_account_config.h"
#include "ui/platform/platform_sync_connectivity_monitor.h"
#include "ui/workspace/desktop_workspace_controller.h"
#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/shell/editor_transition_providers.h"
#include "ui/transition/editor_transition_barrier.h"
#include "ui/transition/editor_transition_scope.h"
#include "ui/workspace/desktop_tab_scope.h"
#include "ui/workspace/desktop_windows_host.h"
#include "ui/workspace/desktop_workspace_page.h"
#include "ui/workspace/desktop_workspace_view.h"
#include "ui/workspace/workspace_feature_switches.h"
#include "ui/workspace/workspace_page_registry.h"
#include "ui/workspace/workspace_tab_close.h"
#include "core/platform/method_channel.h"
#include "core/platform/window_lifecycle_channel.h"
#include "services/close/windows_close_lifecycle_host.h"
#include "services/recovery/pending_editor_saves.h"

#include <QLocale>
#include <QMainWindow>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The window's sync indicator, only in a run with sync: its settings action shows this
// window's "Ayarlar".
QWidget *syncStatusButtonFor(ProviderContainer &container, const DesktopWorkspaceScope &scope)
{
    if (!SyncAccountConfig::enabled())
        return nullptr;
    return new SyncStatusButton(
        container.controller(syncAccountControllerProvider),
        {.onOpenSettings = [scope] { scope.controller.navigateSection(WorkspaceSection::settings, scope.windowId); },
         .refreshPersistedViews = [&container] { invalidatePersistedDataViews(container.ref()); },
         .connectivity = std::make_shared<PlatformSyncConnectivityMonitor>()});
}

// While an account attempt waits for its outcome, its recovery panel stands in the barrier's card.
EditorTransitionRecoveryDecorator syncRecoveryDecorator(ProviderContainer &container)
{
    if (!SyncAccountConfig::enabled())
        return {};
    return [&container](QWidget *column) -> QWidget * {
        return new SyncAccountRecoveryHost(container.controller(syncAccountControllerProvider),
                                           container.controller(editorTransitionCoordinatorProvider), column);
    };
}

// The one window: the shell around the workspace inside its windows host, the first-run hosts
// around the shell, and both ends of the window's lifecycle channel, so closing it runs the
// close handshake first.
class RootWindow final : public QMainWindow {
public:
    explicit RootWindow(ProviderContainer &container)
        : _channel(MethodChannel::connect(window_lifecycle::channelName())), _pages(desktopWorkspacePages(container))
    {
        setObjectName(u"orvel-main-window"_s);
        setWindowTitle(u"Orvel"_s);
        // Every widget and dialog of the window formats in Turkish, whatever the system's locale.
        setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
        resize(kMainWindowSize);

        // The stored session is restored at once, not when a screen first shows the timer.
        container.read(focusTimerProvider);
        _creator = followCreatorFeature(container, _features);

        auto *host = new DesktopWindowsHost(
            _channel.program, [this, &container](const DesktopWorkspaceScope &scope, CloseCheck) -> QWidget * {
                auto *shell = new AppShell(
                    container, scope, _pages, _features,
                    DesktopWorkspaceViewInputs{
                        .pageBuilder = [this, scope](const std::shared_ptr<WorkspaceTab> &tab) -> QWidget * {
                            return new DesktopWorkspacePage(scope, _pages, _features, tab);
                        },
                        .isSectionEnabled = [this](WorkspaceSection section) {
                            return _pages.isOffered(section, _features.state());
                        },
                        .onCloseTab = workspaceTabCloser(
                            scope, {.flushSaves =
                                        [](int tabId, std::function<void(bool)> answer) {
                                            PendingEditorSaves::instance().flushScope(tabId, std::move(answer));
                                        }}),
                        .tabScopeBuilder = [](const std::shared_ptr<WorkspaceTab> &tab, QWidget *navigator) -> QWidget * {
                            return new DesktopTabScope(tab, navigator);
                        },
                        .syncStatusButton = syncStatusButtonFor(container, scope),
                    },
                    timerDockScreens(container));
                return withPrimaryWindowHosts(container, scope.windowId, shell);
            });
        // A restore or an account change replaces the database under the open editors: the
        // barrier freezes the whole workspace meanwhile.
        const auto transitions = container.controller(editorTransitionCoordinatorProvider);
        setCentralWidget(new EditorTransitionScope(transitions, new EditorTransitionBarrier(transitions, host,
                                                                                     syncRecoveryDecorator(container))));
        _refresh = std::make_unique<EditorTransitionRefresh>(container);
        // The run's one automatic update check, after the first frame.
        if (!isNetworkDisabled())
            QTimer::singleShot(0, this, [&container] { container.controller(updateControllerProvider)->check(); });
        new WindowLifecycleNativeHost(_channel.native, this);
        _close = std::make_unique<WindowsCloseLifecycleHost>(
            _channel.program, WindowsCloseLifecycleHostOptions{
                                  .closeCheck = [] { return std::optional<bool>(true); },
                                  .editorFlushes = {[](std::function<void(bool)> done) {
                                      PendingEditorSaves::instance().flushAll(std::move(done));
                                  }},
                                  .checkpoint = focusTimerShutdownCheckpoint(container),
                              });
    }

    // The pages listen to the switches and the registry below: they go first.
    ~RootWindow() override { delete takeCentralWidget(); }

private:
    MethodChannel::Ends _channel;
    WorkspacePageRegistry _pages;
    WorkspaceFeatureSwitches _features;
    ProviderSubscription _creator;
    std::unique_ptr<WindowsCloseLifecycleHost> _close;
    std::unique_ptr<EditorTransitionRefresh> _refresh;
};

} // namespace

std::unique_ptr<QWidget> buildRootView(ProviderContainer &container) { return std::make_unique<RootWindow>(container); }

} // namespace orvel
