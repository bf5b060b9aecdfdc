/*
 * Shows the child without margins and ties a sync scheduler to the widget's life: the constructor
 * builds it from the container's providers and starts it, and the destructor disposes of it.
 * Diagnostics and view refreshes go back to the container through callbacks.
 */
#include "ui/sync/sync_lifecycle_host.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/persisted_data_view_invalidator.h"
#include "providers/shell/preference_providers.h"
#include "providers/store_providers.h"
#include "providers/sync/sync_account_providers.h"
#include "providers/sync/sync_lifecycle_scheduler.h"
#include "providers/synced_view_invalidator.h"
#include "ui/platform/platform_sync_connectivity_monitor.h"

#include <QVBoxLayout>

namespace orvel {

SyncLifecycleHost::SyncLifecycleHost(const ProviderContainer &container, QWidget *child,
                                     std::chrono::milliseconds connectivityTimeout, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the child a child of this widget, which then deletes it.
    layout->addWidget(child);

    // The callbacks keep this pointer, not a copy, so the container has to outlive the scheduler's
    // use of it.
    const ProviderContainer *owner = &container;
    _scheduler = std::make_shared<SyncLifecycleScheduler>(SyncLifecycleScheduler::Collaborators{
        .account = container.controller(syncAccountControllerProvider),
        .interval = container.controller(syncIntervalPreferenceProvider),
        .readDiagnostics = [owner] { return owner->read(syncRepositoryProvider)->diagnostics(); },
        .invalidateSyncedViews = [owner](const QSet<QString> &types) { invalidateSyncedViews(owner->ref(), types); },
        .invalidateAllSyncedViews = [owner] { invalidatePersistedDataViews(owner->ref()); },
        .connectivity = std::make_shared<PlatformSyncConnectivityMonitor>(),
        .lifecycle = container.read(focusTimerEnvironmentProvider).lifecycle,
        .connectivityTimeout = connectivityTimeout,
    });
    _scheduler->start();
}

// Disposed of explicitly, since dropping this shared pointer would not end a scheduler that
// something else still holds.
SyncLifecycleHost::~SyncLifecycleHost() { _scheduler->dispose(); }

} // namespace orvel
