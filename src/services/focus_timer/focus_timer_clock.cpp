// The focus timer's clock: elapsed time on a monotonic stopwatch over an accumulated base,
// the ticker, progress checkpoints and the application lifecycle.
#include "services/focus_timer/focus_timer_controller.h"

#include "core/errors/errors.h"
#include "domain/models/timer_record_type.h"
#include "domain/repositories/active_timer_store.h"
#include "domain/services/focus_timer_elapsed_policy.h"
#include "services/diagnostics/local_diagnostics.h"

using namespace Qt::StringLiterals;

namespace orvel {

using Policy = FocusTimerElapsedPolicy;
using std::chrono::microseconds;

namespace {

// Later ticks write once per this much measured time.
constexpr microseconds kCheckpointInterval = std::chrono::seconds(5);

} // namespace

// The stopwatch is absent while the clock is frozen or no session runs, and the base alone is then
// the answer. With a base of 90 s and a stopwatch at 12 s the result is 102 s.
microseconds FocusTimerController::_currentElapsed() const
{
    return _baseElapsed + (_stopwatch ? _stopwatch->elapsed() : microseconds(0));
}

bool FocusTimerController::_shouldPersistProgress() const
{
    // An empty last value makes a write due at once. Otherwise, with the last write at 12 s, a
    // tick at 16.9 s writes nothing and one at 17 s does.
    return !_lastPersistedElapsed || _currentElapsed() - *_lastPersistedElapsed >= kCheckpointInterval;
}

void FocusTimerController::_persistProgress(bool force, std::optional<microseconds> elapsedOverride,
                                            std::optional<Instant> observedAtOverride)
{
    const FocusTimerState state = currentState();
    if (_disposed || !state.isRunning())
        return;
    if (!force && !_shouldPersistProgress())
        return;
    const microseconds elapsed = elapsedOverride.value_or(_currentElapsed());
    // An observation handed in wins, then the instant of the freeze, and the wall clock comes
    // last, so a checkpoint of a paused timer is not dated later than its pause.
    Instant observed = observedAtOverride ? *observedAtOverride : _frozenAt ? *_frozenAt : _deps.clock().toLocal();
    observed = Policy::nonDecreasingObservation(observed, _lastObservedAt);
    // The row is found by start text, target id and type together. The kept start text is
    // preferred because it is the very string the row was inserted with. Whole seconds are stored:
    // 7.9 s becomes 7.
    const int changed = _store->updateCurrent(
        _startedAtText.value_or(state.startedAt()->toUtc().toIsoString()), *state.targetId(),
        toCode(*state.targetType()),
        SqlRow{{u"elapsed_seconds"_s, qint64(elapsed.count() / 1000000)},
               {u"last_observed_at"_s, observed.toUtc().toIsoString()}});
    // Thrown before the two fields below change, so a failed write does not count as a checkpoint
    // and the next tick is still due.
    if (changed != 1)
        throw StateError(u"Kronometrenin aktif kaydı başka bir işlemde değişti; ilerleme kaydedilemedi."_s);
    _lastObservedAt = observed;
    _lastPersistedElapsed = elapsed;
}

void FocusTimerController::_freeze()
{
    // A second pause keeps the first instant; moving it forward would lose the time between the
    // two when _reconcile measures the gap.
    if (_frozenAt)
        return;
    // Read before the stopwatch goes, or the stretch it measured would be lost.
    _baseElapsed = _currentElapsed();
    _stopwatch.reset();
    _frozenAt = _deps.clock().toLocal();
    _publishElapsed();
}

void FocusTimerController::_reconcile(bool restartMonotonic)
{
    if (!_frozenAt)
        return;
    // No stopwatch ran since the freeze, so the gap is worked out from wall-clock instants.
    _baseElapsed = Policy::reconcileBackgroundElapsed(*_frozenAt, _baseElapsed, _deps.clock());
    _frozenAt.reset();
    _lastPersistedElapsed.reset();
    if (restartMonotonic)
        _stopwatch.emplace(_deps.monotonic);
    else
        _stopwatch.reset();
    _publishElapsed();
}

void FocusTimerController::_clearClock()
{
    _stopwatch.reset();
    _startedAtText.reset();
    _lastObservedAt.reset();
    _frozenAt.reset();
    _lastPersistedElapsed.reset();
    _baseElapsed = microseconds(0);
}

void FocusTimerController::_startTicker()
{
    if (_disposed) {
        _stopTicker();
        return;
    }
    _orchestrator->startTicker();
    _publishElapsed();
}

void FocusTimerController::_stopTicker() { _orchestrator->stopTicker(); }

void FocusTimerController::_restartTickerAfterFailure()
{
    if (!_disposed && currentState().isRunning())
        _startTicker();
}

void FocusTimerController::_handleTick()
{
    // Declared before the lock and so destroyed after it: the flush comes once _work is free.
    const FlushAfter flush(*this);
    // A tick that meets an operation at work is skipped; the next one catches up.
    const std::unique_lock work(_work, std::try_to_lock);
    if (!work.owns_lock())
        return;
    _publishElapsed();
    if (currentState().isRunning() && _shouldPersistProgress())
        _deps.diagnostics.guard(u"timer-periodic-checkpoint"_s, [this] { _persistProgress(false); });
}

void FocusTimerController::_handleLifecycleAction(FocusTimerLifecycleAction action)
{
    if (_disposed || action == FocusTimerLifecycleAction::none)
        return;
    const FlushAfter flush(*this);
    // Blocks, unlike the tick, because a missed pause or resume would not come again by itself.
    const std::lock_guard work(_work);
    if (action == FocusTimerLifecycleAction::pauseAndCheckpoint) {
        // Freezing comes first, since it sets the base and the instant that the checkpoint below
        // stores.
        _freeze();
        _stopTicker();
        _deps.diagnostics.guard(u"timer-lifecycle-checkpoint"_s,
                                [this] { _persistProgress(true, _baseElapsed, _frozenAt); });
        return;
    }
    // A pause without a session leaves its freeze instant behind; _startOnce clears it.
    if (!currentState().isRunning())
        return;
    _reconcile(true);
    _startTicker();
    _deps.diagnostics.guard(u"timer-resume-checkpoint"_s, [this] { _persistProgress(true); });
}

} // namespace orvel
