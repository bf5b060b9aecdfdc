/*
 * Runs at most one current ticker and turns application lifecycle changes into actions for its
 * owner's hooks. Each start or stop raises a generation number under the mutex, and a ticker or
 * tick from an older generation is dropped. Hooks, the ticker factory and cancel are called
 * without the mutex, because they may come back into this object and the mutex is not recursive.
 */
#include "services/focus_timer/focus_timer_runtime_orchestrator.h"

#include "services/diagnostics/local_diagnostics.h"

using namespace Qt::StringLiterals;

namespace orvel {

// A source that has no state yet counts as resumed, so the ticker can start.
FocusTimerRuntimeOrchestrator::FocusTimerRuntimeOrchestrator(AppLifecycleSource &lifecycle,
                                                             FocusTimerTickerFactory tickers, Hooks hooks,
                                                             LocalDiagnostics &diagnostics)
    : _lifecycle(lifecycle), _tickers(std::move(tickers)), _hooks(std::move(hooks)), _diagnostics(diagnostics),
      _lastState(lifecycle.currentState().value_or(AppLifecycleState::resumed))
{
    _observer = _lifecycle.addObserver([this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
}

FocusTimerRuntimeOrchestrator::~FocusTimerRuntimeOrchestrator() { dispose(); }

bool FocusTimerRuntimeOrchestrator::startTicker()
{
    quint64 read = 0;
    {
        const std::lock_guard lock(_mutex);
        read = _generation;
    }
    stopTicker();
    quint64 generation = 0;
    {
        // If 4 was read, the stop above makes it 5. A 6 means another start or stop came in
        // between, and this call gives way.
        const std::lock_guard lock(_mutex);
        // Another start or stop between the two steps owns the ticker now.
        if (_disposed || _generation != read + 1 || _lastState == AppLifecycleState::detached)
            return false;
        generation = _generation;
    }

    std::unique_ptr<FocusTimerTickerHandle> ticker;
    try {
        ticker = _tickers(tickPeriod, [this, generation] {
            {
                const std::lock_guard lock(_mutex);
                if (_disposed || _generation != generation)
                    return;
            }
            _hooks.onTick();
        });
    } catch (...) {
        // A factory failure is recorded and reported as false, never thrown to the caller.
        _diagnostics.record(u"timer-ticker-start"_s, std::current_exception());
        return false;
    }

    {
        // A stop during creation found no ticker to cancel, so the new one is installed only if
        // its generation is still current, and is cancelled otherwise.
        const std::lock_guard lock(_mutex);
        if (!_disposed && _generation == generation) {
            _ticker = std::move(ticker);
            return true;
        }
    }
    ticker->cancel();
    return false;
}

void FocusTimerRuntimeOrchestrator::stopTicker()
{
    std::unique_ptr<FocusTimerTickerHandle> ticker;
    {
        const std::lock_guard lock(_mutex);
        // Raised even when there is no ticker, which also calls off a start still in progress.
        ++_generation;
        ticker = std::move(_ticker);
    }
    if (ticker)
        ticker->cancel();
}

bool FocusTimerRuntimeOrchestrator::isTicking() const
{
    const std::lock_guard lock(_mutex);
    return _ticker != nullptr;
}

void FocusTimerRuntimeOrchestrator::didChangeAppLifecycleState(AppLifecycleState state)
{
    {
        const std::lock_guard lock(_mutex);
        if (_disposed)
            return;
        // Stored before the hook runs, so a start attempted from then on already sees detached and
        // is refused.
        _lastState = state;
    }
    _hooks.onLifecycleAction(FocusTimerLifecyclePolicy::actionFor(state, _hooks.isRunning(), _hooks.isStarting()));
}

void FocusTimerRuntimeOrchestrator::dispose()
{
    {
        const std::lock_guard lock(_mutex);
        if (_disposed)
            return;
        // Set first, so later starts and ticks do nothing while the observer and the ticker are
        // being removed.
        _disposed = true;
    }
    _lifecycle.removeObserver(_observer);
    stopTicker();
}

} // namespace orvel
