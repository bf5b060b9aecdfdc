#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/utils/clock.h"
#include "core/utils/random_source.h"
#include "domain/models/sync_outbox_diagnostics.h"
#include "providers/sync/sync_connectivity.h"
#include "providers/sync/sync_single_flight_gate.h"
#include "providers/sync/sync_wake_timer.h"
#include "services/sync_account/sync_account_controller.h"
#include "sync/schedule/sync_interval_preference.h"

#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class SyncIntervalController;

// Runs sync without the user asking. It owns exactly one wake timer; each wake decides whether
// a run is due (queued local changes, the remote check time, a wake request), starts at most one
// run at a time through the account controller, and arms the next wake from the outcome with
// the adaptive poll policy. Wakes also come from the application lifecycle, connectivity,
// signing in and a change of the interval preference. Nothing is scheduled before the first
// connectivity answer. UI thread only.
class SyncLifecycleScheduler : public std::enable_shared_from_this<SyncLifecycleScheduler> {
public:
    struct Collaborators {
        std::shared_ptr<SyncAccountController> account;
        std::shared_ptr<SyncIntervalController> interval;
        // Fresh outbox diagnostics; may throw.
        std::function<SyncOutboxDiagnostics()> readDiagnostics;
        std::function<void(const QSet<QString> &)> invalidateSyncedViews;
        std::function<void()> invalidateAllSyncedViews;
        std::shared_ptr<SyncConnectivityMonitor> connectivity;
        AppLifecycleSource *lifecycle;
        std::chrono::milliseconds connectivityTimeout{2000};
        UiDelay delay = eventLoopDelay;
        Clock clock = systemClock;
        RandomSource random = secureRandom;
        SyncWakeTimerFactory makeTimer = makeQtSyncWakeTimer;
    };

    explicit SyncLifecycleScheduler(Collaborators collaborators);
    ~SyncLifecycleScheduler();

    // Subscribes to the account, the preference, connectivity and the lifecycle and asks for the
    // first connectivity answer. Called once, right after construction.
    void start();
    // Cancels both timers and every subscription; work in flight ends without effect.
    void dispose();

    // When the one wake fires, if armed; for the tests and the status button.
    std::optional<Instant> wakeDueAt() const { return _wakeDueAt; }
    bool running() const { return _gate.running(); }

private:
    using Duration = std::chrono::microseconds;

    bool _active() const { return !_disposed && _foreground && _connectivityKnown && _online; }
    void _schedule(Duration delay, bool replace = false);
    void _requestWake(Duration delay);
    UiFuture<void> _run();
    void _scheduleNextProbe(const SyncOutboxDiagnostics &diagnostics);
    void _recordSuccessfulSync(const SyncAccountState &state);
    void _resetAdaptivePolling();
    // The current hint, or none when the check failed or took longer than the time-out.
    UiFuture<std::optional<SyncConnectivityHint>> _askConnectivity();
    UiFuture<void> _initializeConnectivity();
    UiFuture<void> _refreshConnectivityAfterResume();
    void _applyConnectivityHint(SyncConnectivityHint hint, bool initial = false, bool wakeOnRestored = true);
    void _handleConnectivityHint(SyncConnectivityHint hint);
    void _handleConnectivityMonitorError();
    void _onLifecycle(AppLifecycleState state);
    void _onAccountState();
    void _onPreference();
    void _cancelWake();
    Instant _now() const { return _c.clock(); }
    Duration _until(const Instant &at) const;

    Collaborators _c;
    std::unique_ptr<SyncWakeTimer> _wakeTimer;
    std::unique_ptr<SyncWakeTimer> _restoreTimer;
    std::optional<Instant> _wakeDueAt;
    bool _foreground = true;
    bool _connectivityKnown = false;
    bool _online = true;
    bool _runRequested = false;
    int _failureCount = 0;
    int _idleStreak = 0;
    std::optional<Instant> _nextRemoteCheckAt;
    std::optional<Instant> _lastRecordedSyncAt;
    qint64 _connectivityGeneration = 0;
    SyncSingleFlightGate _gate;
    bool _disposed = false;

    SyncAccountStatePtr _previousAccountState;
    SyncIntervalPreference _previousPreference = SyncIntervalPreference::standard;
    std::optional<int> _accountListener;
    std::optional<int> _preferenceListener;
    std::optional<int> _lifecycleObserver;
};

} // namespace orvel
