/*
 * Decides when automatic sync runs. One wake timer holds the next deadline; when it fires, _run
 * looks at the account and the outbox, then syncs or waits, and usually arms the timer again.
 * Changes of account, interval, connectivity and app lifecycle arrive through listeners and mostly
 * end in _requestWake, which arms the timer or, during a run, asks the gate for a follow-up.
 * Successful syncs set the next remote check, and failures stretch a retry count. The object must
 * be owned by a shared pointer before start is called, and dispose ends the timers and listeners.
 */
#include "providers/sync/sync_lifecycle_scheduler.h"

#include "providers/shell/sync_interval_controller.h"
#include "sync/schedule/adaptive_sync_poll_policy.h"

using namespace std::chrono_literals;

namespace orvel {

namespace {

using Policy = AdaptiveSyncPollPolicy;

// Rounds up so the timer does not fire before its deadline and find nothing due: 1500 microseconds
// become 2 ms, and a negative delay becomes 0.
std::chrono::milliseconds wholeMilliseconds(std::chrono::microseconds delay)
{
    return std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, std::chrono::microseconds::zero()));
}

class ConnectivityTimeout : public std::exception {
public:
    const char *what() const noexcept override { return "connectivity check timed out"; }
};

} // namespace

SyncLifecycleScheduler::SyncLifecycleScheduler(Collaborators collaborators)
    : _c(std::move(collaborators)), _wakeTimer(_c.makeTimer()), _restoreTimer(_c.makeTimer())
{
}

SyncLifecycleScheduler::~SyncLifecycleScheduler() { dispose(); }

void SyncLifecycleScheduler::start()
{
    // Callbacks hold weak pointers, so registering them does not keep the scheduler alive.
    std::weak_ptr<SyncLifecycleScheduler> weak = shared_from_this();
    // Taken before listening, so the first notification has something to compare with. An account
    // already signed in here does not count as a new sign-in; its first wake comes from the
    // connectivity check.
    _previousAccountState = _c.account->statePointer();
    _previousPreference = _c.interval->state();
    _accountListener = _c.account->addListener([weak] {
        if (const auto self = weak.lock())
            self->_onAccountState();
    });
    _preferenceListener = _c.interval->addListener([weak] {
        if (const auto self = weak.lock())
            self->_onPreference();
    });
    _lifecycleObserver = _c.lifecycle->addObserver([weak](AppLifecycleState state) {
        if (const auto self = weak.lock())
            self->_onLifecycle(state);
    });
    _c.connectivity->listen(
        [weak](SyncConnectivityHint hint) {
            if (const auto self = weak.lock())
                self->_handleConnectivityHint(hint);
        },
        [weak] {
            if (const auto self = weak.lock())
                self->_handleConnectivityMonitorError();
        });
    _initializeConnectivity();
}

void SyncLifecycleScheduler::dispose()
{
    // The destructor calls this again after an explicit dispose. Nothing below may use
    // shared_from_this, which no longer works during destruction.
    if (_disposed)
        return;
    _disposed = true;
    _cancelWake();
    _restoreTimer->cancel();
    _c.connectivity->listen({}, {});
    if (_accountListener)
        _c.account->removeListener(*_accountListener);
    if (_preferenceListener)
        _c.interval->removeListener(*_preferenceListener);
    if (_lifecycleObserver)
        _c.lifecycle->removeObserver(*_lifecycleObserver);
}

SyncLifecycleScheduler::Duration SyncLifecycleScheduler::_until(const Instant &at) const
{
    return Duration(_now().microsecondsUntil(at));
}

void SyncLifecycleScheduler::_cancelWake()
{
    _wakeTimer->cancel();
    _wakeDueAt.reset();
}

void SyncLifecycleScheduler::_schedule(Duration delay, bool replace)
{
    if (!_active())
        return;
    delay = std::max(delay, Duration::zero());
    const Instant dueAt = _now().addMicroseconds(delay.count());
    // Without replace the earlier deadline wins: with a wake due in 5 s, a request for 60 s is
    // dropped and one for 2 s takes over. With replace the new deadline holds even when it is
    // later.
    if (!replace && _wakeTimer->isActive() && _wakeDueAt && !_wakeDueAt->isAfter(dueAt))
        return;
    _wakeTimer->cancel();
    _wakeDueAt = dueAt;
    std::weak_ptr<SyncLifecycleScheduler> weak = shared_from_this();
    _wakeTimer->start(wholeMilliseconds(delay), [weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        // Cleared first, so that scheduling from within the run is not compared with a deadline
        // already past.
        self->_wakeDueAt.reset();
        self->_run();
    });
}

void SyncLifecycleScheduler::_requestWake(Duration delay)
{
    // Makes the next run contact the server even if the remote check is not due yet.
    _runRequested = true;
    if (_gate.running())
        _gate.requestFollowUp();
    else
        _schedule(delay);
}

UiFuture<void> SyncLifecycleScheduler::_run()
{
    // Once the gate is taken, each path has to reach finish below, or no later run could start.
    if (!_active() || !_gate.tryStart())
        co_return;
    // The timer's own share ends when the coroutine suspends, so the frame keeps one for the
    // awaits.
    const auto self = shared_from_this();
    bool reachedRun = false;
    bool succeeded = false;
    std::exception_ptr escaped;
    try {
        const SyncAccountStatePtr state = _c.account->statePointer();
        if (!state->account) {
            // Without an account, a refresh is tried only when the last failure waits for a
            // connection; otherwise the state is looked at again in 60 s.
            if (state->failure && state->failure->action() == SyncFailureAction::waitForConnection) {
                const UiFuture<void> refreshing = _c.account->refreshAccount();
                co_await refreshing;
                // The app may have been disposed, detached or gone offline during the await.
                if (!_disposed && _foreground && _online) {
                    if (_c.account->state().account) {
                        _resetAdaptivePolling();
                        _runRequested = true;
                        _schedule(0s, true);
                    } else {
                        _schedule(60s);
                    }
                }
            } else {
                _schedule(60s);
            }
        } else if (state->recovery || state->phase == SyncAccountPhase::loading
                   || state->phase == SyncAccountPhase::busy) {
            _schedule(5s);
        } else if (state->diagnostics.cooldownUntil && state->diagnostics.cooldownUntil->isAfter(_now())) {
            // Replaces even an earlier wake, since a run before the cooldown ends would only land
            // here again.
            _schedule(_until(*state->diagnostics.cooldownUntil), true);
        } else {
            // Stays empty when the read throws; the retry is then already armed and the sync part
            // is skipped.
            std::optional<SyncOutboxDiagnostics> fresh;
            try {
                fresh = _c.readDiagnostics();
            } catch (...) {
                ++_failureCount;
                _schedule(Policy::failureRetryDelay(_failureCount), true);
            }
            if (fresh && !_disposed && _foreground && _online) {
                const Instant now = _now();
                // When this is false _nextRemoteCheckAt has a value, which the dereference in the
                // probe branch relies on.
                const bool remoteDue = _runRequested || !_nextRemoteCheckAt || !now.isBefore(*_nextRemoteCheckAt);
                const bool localDue = Policy::hasDueLocalWork(*fresh, now);
                if (!remoteDue && !localDue) {
                    _schedule(Policy::nextLocalProbeDelay(*fresh, fresh->nextRetryAt, *_nextRemoteCheckAt, now));
                } else {
                    // Cleared before the await, so a request that arrives during the sync sets it
                    // again and is not lost.
                    _runRequested = false;
                    reachedRun = true;
                    const UiFuture<bool> syncing = _c.account->syncNow(false);
                    succeeded = co_await syncing;
                    if (!_disposed) {
                        const SyncAccountStatePtr after = _c.account->statePointer();
                        if (!succeeded) {
                            // A failure without automatic recovery arms no retry here and leaves
                            // the count as it was.
                            if (!(after->failure && !after->failure->automaticRecovery())) {
                                ++_failureCount;
                                const auto &cooldown = after->diagnostics.cooldownUntil;
                                if (cooldown && cooldown->isAfter(_now()))
                                    _schedule(_until(*cooldown), true);
                                else
                                    _schedule(Policy::failureRetryDelay(_failureCount), true);
                            }
                        } else {
                            // The account listener may have recorded this sync already; the
                            // repeated time then makes the call do nothing.
                            _recordSuccessfulSync(*after);
                            if (after->lastResult && after->lastResult->applied > 0)
                                _c.invalidateSyncedViews(after->lastResult->touchedEntityTypes);
                            if (!after->lastResult || !after->lastResult->hasMore) {
                                _scheduleNextProbe(after->diagnostics);
                            } else {
                                // More changes wait on the server, so the next run must not be
                                // held back by the remote deadline just set.
                                _runRequested = true;
                                _schedule(500ms, true);
                            }
                        }
                    }
                }
            }
        }
    } catch (...) {
        // Held until the gate is released, then rethrown.
        escaped = std::current_exception();
    }
    const bool followUp = _gate.finish();
    // Also covers a sync that threw, because succeeded is still false then.
    if (reachedRun && !succeeded && !_disposed)
        _c.invalidateAllSyncedViews();
    // Does not replace, so it pulls a distant probe forward to 500 ms but leaves an earlier wake
    // alone.
    if (followUp && succeeded && _active())
        _schedule(500ms);
    if (escaped)
        std::rethrow_exception(escaped);
}

void SyncLifecycleScheduler::_scheduleNextProbe(const SyncOutboxDiagnostics &diagnostics)
{
    // With no remote deadline the next run counts as due, so it starts at once.
    if (!_nextRemoteCheckAt) {
        _schedule(0s, true);
        return;
    }
    _schedule(Policy::nextLocalProbeDelay(diagnostics, diagnostics.nextRetryAt, *_nextRemoteCheckAt, _now()), true);
}

void SyncLifecycleScheduler::_recordSuccessfulSync(const SyncAccountState &state)
{
    // Both _run and the account listener come here for one sync; the time check keeps the idle
    // streak from counting it twice.
    if (!state.lastSyncedAt || state.lastSyncedAt == _lastRecordedSyncAt)
        return;
    _lastRecordedSyncAt = state.lastSyncedAt;
    _failureCount = 0;
    const SyncRunResult *result = state.lastResult ? &*state.lastResult : nullptr;
    // Our own changes coming back are no news: 5 pulled with 5 echoes, none pushed or applied,
    // raises a streak of 2 to 3, while 6 pulled resets it to 0.
    const bool changed = result && (result->pushed > 0 || result->applied > 0 || result->pulled > result->ownEchoes);
    _idleStreak = changed ? 0 : _idleStreak + 1;
    const int jitter = int(_c.random(20));
    // Both deadlines count from the sync time rather than from now; only the poll depends on the
    // idle streak and the chosen interval.
    const Instant poll =
        state.lastSyncedAt->addMicroseconds(Policy::remotePollDelay(_idleStreak, changed, jitter, _c.interval->state()).count());
    const Instant heartbeat = Policy::heartbeatDueAt(jitter, *state.lastSyncedAt);
    _nextRemoteCheckAt = Policy::earlierDeadline(poll, heartbeat);
    // During a run, _run arms the next wake itself once the sync returns.
    if (!_gate.running())
        _scheduleNextProbe(state.diagnostics);
}

void SyncLifecycleScheduler::_resetAdaptivePolling()
{
    _failureCount = 0;
    _idleStreak = 0;
    _lastRecordedSyncAt.reset();
    // A check due now makes the next run go to the server.
    _nextRemoteCheckAt = _now();
}

void SyncLifecycleScheduler::_onAccountState()
{
    if (_disposed)
        return;
    const SyncAccountStatePtr previous = _previousAccountState;
    const SyncAccountStatePtr next = _c.account->statePointer();
    // Stored before reacting, so a nested notification compares with this state and not an older
    // one.
    _previousAccountState = next;
    if (previous && previous->phase == SyncAccountPhase::busy && next->phase != SyncAccountPhase::busy && next->failure)
        _c.invalidateAllSyncedViews();
    // Reacts to the step from no account to an account, not to each state that has one.
    if (next->account && (!previous || !previous->account)) {
        _resetAdaptivePolling();
        _requestWake(500ms);
    }
    if (next->lastSyncedAt && (!previous || next->lastSyncedAt != previous->lastSyncedAt))
        _recordSuccessfulSync(*next);
}

void SyncLifecycleScheduler::_onPreference()
{
    if (_disposed)
        return;
    const SyncIntervalPreference next = _c.interval->state();
    if (next == _previousPreference)
        return;
    _previousPreference = next;
    // The old remote deadline was computed with the previous interval, so it is dropped.
    _resetAdaptivePolling();
    _requestWake(500ms);
}

UiFuture<std::optional<SyncConnectivityHint>> SyncLifecycleScheduler::_askConnectivity()
{
    const auto self = shared_from_this();
    try {
        const UiFuture<SyncConnectivityHint> asked = withTimeLimit<SyncConnectivityHint>(
            _c.connectivity->current(), _c.connectivityTimeout, _c.delay,
            [] { return std::make_exception_ptr(ConnectivityTimeout()); });
        co_return co_await asked;
    } catch (...) {
        co_return std::nullopt; // a failed or late answer: the caller assumes it is online
    }
}

UiFuture<void> SyncLifecycleScheduler::_initializeConnectivity()
{
    const auto self = shared_from_this();
    // A hint from the monitor during the await raises the counter, say from 0 to 1, and this older
    // answer is then discarded.
    const qint64 generation = _connectivityGeneration;
    const UiFuture<std::optional<SyncConnectivityHint>> asking = _askConnectivity();
    const std::optional<SyncConnectivityHint> hint = co_await asking;
    if (_disposed || generation != _connectivityGeneration)
        co_return;
    if (hint) {
        _applyConnectivityHint(*hint, true);
    } else {
        _connectivityKnown = true;
        _online = true;
        _requestWake(2s);
    }
}

UiFuture<void> SyncLifecycleScheduler::_refreshConnectivityAfterResume()
{
    const auto self = shared_from_this();
    const UiFuture<std::optional<SyncConnectivityHint>> asking = _askConnectivity();
    const std::optional<SyncConnectivityHint> hint = co_await asking;
    if (_disposed || !_foreground)
        co_return;
    if (hint) {
        // The restore wake is switched off because the line below asks for its own wake in 1 s.
        _applyConnectivityHint(*hint, false, false);
        if (*hint == SyncConnectivityHint::available) {
            _restoreTimer->cancel();
            _requestWake(1s);
        }
    } else {
        _connectivityKnown = true;
        _online = true;
        _requestWake(1s);
    }
}

void SyncLifecycleScheduler::_handleConnectivityHint(SyncConnectivityHint hint)
{
    ++_connectivityGeneration;
    _applyConnectivityHint(hint);
}

void SyncLifecycleScheduler::_handleConnectivityMonitorError()
{
    // Once a hint or an assumption has settled the state, a monitor error does not overturn it.
    if (_disposed || _connectivityKnown)
        return;
    _connectivityKnown = true;
    _online = true;
    _requestWake(2s);
}

void SyncLifecycleScheduler::_applyConnectivityHint(SyncConnectivityHint hint, bool initial, bool wakeOnRestored)
{
    if (_disposed)
        return;
    const bool wasKnown = _connectivityKnown;
    const bool wasOnline = _online;
    _connectivityKnown = true;
    _online = hint == SyncConnectivityHint::available;
    // Both timers stop while offline; a later available hint brings the wake back.
    if (!_online) {
        _cancelWake();
        _restoreTimer->cancel();
        return;
    }
    if (initial || !wasKnown) {
        _requestWake(2s);
        return;
    }
    // Needs a change from offline to online, so a repeated available hint adds no wake. The random
    // part spreads out reconnects, and a drop during the delay cancels the timer.
    if (!wasOnline && wakeOnRestored && _foreground) {
        _restoreTimer->cancel();
        const auto delay = 500ms + std::chrono::milliseconds(_c.random(1000));
        std::weak_ptr<SyncLifecycleScheduler> weak = shared_from_this();
        _restoreTimer->start(delay, [weak] {
            const auto self = weak.lock();
            if (self && self->_active())
                self->_requestWake(0s);
        });
    }
}

void SyncLifecycleScheduler::_onLifecycle(AppLifecycleState state)
{
    if (_disposed)
        return;
    // States other than resumed and detached leave the foreground flag and the timers as they are.
    if (state == AppLifecycleState::resumed) {
        _foreground = true;
        _refreshConnectivityAfterResume();
    } else if (state == AppLifecycleState::detached) {
        _foreground = false;
        _cancelWake();
        _restoreTimer->cancel();
    }
}

} // namespace orvel
