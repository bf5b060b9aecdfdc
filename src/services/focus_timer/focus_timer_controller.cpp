/*
 * Runs one timed session at a time, writes it to the store and hands its state to listeners.
 * Starts and stops are flights: a caller that finds the same kind in flight shares its outcome,
 * and a new flight first waits for others it found. The body then works under _work, changing the
 * store and the clock, while _publish records the new state under _stateMutex. _flush delivers
 * that state later, on the thread _context lives in. _markers guards just the reading and setting
 * of flight markers; waiting for a flight happens outside it.
 */
#include "services/focus_timer/focus_timer_controller.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "data/read_models/sqlite_timer_target_resolver.h"
#include "data/repositories/active_timer_row_codec.h"
#include "data/repositories/sqlite_active_timer_store.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"
#include "domain/models/timer_record_type.h"
#include "domain/repositories/creator_repository.h"
#include "domain/repositories/routine_repository.h"
#include "domain/services/focus_timer_elapsed_policy.h"
#include "services/focus_timer/focus_timer_projection_invalidator.h"
#include "services/focus_timer/focus_timer_session_committer.h"
#include "services/focus_timer/focus_timer_start_request.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace orvel {

using Policy = FocusTimerElapsedPolicy;

FocusTimerController::FocusTimerController(FocusTimerDependencies dependencies)
    : _deps(std::move(dependencies)), _store(std::make_unique<SqliteActiveTimerStore>(_deps.database)),
      _committer(std::make_unique<SqliteFocusTimerSessionCommitter>(_deps.database, *_store))
{
    // Built before the restore below, because the ticker methods call through this pointer without
    // a null check.
    _orchestrator = std::make_unique<FocusTimerRuntimeOrchestrator>(
        _deps.lifecycle, _deps.tickers,
        FocusTimerRuntimeOrchestrator::Hooks{
            .isRunning = [this] { return currentState().isRunning(); },
            .isStarting = [this] { return _isStarting.load(); },
            .onLifecycleAction = [this](FocusTimerLifecycleAction action) { _handleLifecycleAction(action); },
            .onTick = [this] { _handleTick(); },
        },
        _deps.diagnostics);
    const FlushAfter flush(*this);
    const std::lock_guard work(_work);
    _restore();
}

FocusTimerController::~FocusTimerController() { dispose(); }

FocusTimerState FocusTimerController::currentState() const
{
    // Answers a copy, so a caller can go on reading its snapshot while another thread publishes a
    // newer one.
    const std::lock_guard lock(_stateMutex);
    return _current;
}

void FocusTimerController::dispose()
{
    // The exchange lets one caller through, which makes the destructor's call harmless after an
    // explicit dispose.
    if (_disposed.exchange(true))
        return;
    _orchestrator->dispose();
    ChangeNotifier::dispose();
}

// ---- single flight ----

void FocusTimerController::_runFlight(std::optional<Flight> &marker, const std::function<Earlier()> &earlier,
                                      const std::function<void(const Earlier &)> &body)
{
    // The first caller launches the body on its own thread. Callers that arrive while the marker
    // is set join instead: they block on the shared outcome and get the same result or exception.
    std::promise<void> promise;
    Flight flight;
    Earlier waitFor;
    bool launched = false;
    {
        const std::lock_guard lock(_markers);
        if (marker) {
            flight = *marker;
        } else {
            // Looking up the earlier flights and setting the own marker happen under one lock. Of
            // two flights starting together, the second sees the first but not the other way
            // round, so they cannot wait for each other.
            waitFor = earlier();
            flight = Flight{promise.get_future().share(), ++_flights};
            marker = flight;
            launched = true;
        }
    }
    if (launched) {
        const FlushAfter flush(*this);
        try {
            body(waitFor);
            promise.set_value();
        } catch (...) {
            // Stored rather than passed on, so that joined callers receive it too and the marker
            // below is still cleared. The launcher gets it from the last line of this method.
            promise.set_exception(std::current_exception());
        }
        const std::lock_guard lock(_markers);
        // The outcome is set by now, so a caller joining just before this reset returns at once.
        // The number makes sure that a flight clears its own marker and not a later one's.
        if (marker && marker->number == flight.number)
            marker.reset();
    }
    flight.outcome.get();
}

FocusTimerController::Outcome FocusTimerController::_inFlight(const std::optional<Flight> &marker)
{
    // Reads a marker, so the caller holds _markers. Copying the shared future lets it wait after
    // letting go of the lock.
    return marker ? Outcome(marker->outcome) : std::nullopt;
}

FocusTimerController::Outcome FocusTimerController::_firstInFlight(const std::optional<Flight> &first,
                                                                   const std::optional<Flight> &second)
{
    return first ? _inFlight(first) : _inFlight(second);
}

namespace {

// Waits for each flight in turn, catching their failures; the first is kept.
std::exception_ptr awaitAll(const std::vector<std::optional<std::shared_future<void>>> &flights)
{
    // A failure does not end the loop: the remaining flights are still waited for, so none of them
    // is at work when this returns. The caller decides whether the kept failure matters.
    std::exception_ptr first;
    for (const auto &flight : flights) {
        if (!flight)
            continue;
        try {
            flight->get();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    return first;
}

} // namespace

// ---- starting ----

bool FocusTimerController::_runsOn(TimerTargetType kind, const std::optional<qint64> &id) const
{
    const FocusTimerState state = currentState();
    // The kind has to match as well, since a task and a routine may both have id 5. An empty id
    // matches nothing.
    return id && state.targetType() == kind && state.targetId() == id;
}

void FocusTimerController::_toggle(TimerTargetType kind, const std::optional<qint64> &id,
                                   const std::function<void()> &start)
{
    if (_disposed)
        return;
    // A press right after another decides on the state the earlier one leaves, not on the one
    // it found while that was still in flight; their failures are their own callers'.
    Earlier inFlight;
    {
        // The markers are copied under the lock and waited for outside it, so other callers can
        // still reach them meanwhile.
        const std::lock_guard lock(_markers);
        inFlight = {_inFlight(_pendingStart), _inFlight(_pendingStop), _inFlight(_pendingUpdate)};
    }
    awaitAll(inFlight);
    // Two quick presses on task 7 from an idle timer: the first starts it, the second waits, finds
    // task 7 running and stops it. Had the second press been for task 8, it would start that and
    // so end task 7.
    _runsOn(kind, id) ? stop() : start();
}

void FocusTimerController::toggleTask(const Task &task)
{
    _toggle(TimerTargetType::task, task.id(), [&] { start(task); });
}

void FocusTimerController::toggleRoutine(const Routine &routine)
{
    _toggle(TimerTargetType::routine, routine.id(), [&] { startRoutine(routine); });
}

void FocusTimerController::toggleCategory(const Category &category)
{
    _toggle(TimerTargetType::category, category.id(), [&] { startCategory(category); });
}

void FocusTimerController::toggleCreatorIdea(const CreatorContentIdea &idea)
{
    _toggle(TimerTargetType::creatorIdea, idea.id(), [&] { startCreatorIdea(idea); });
}

void FocusTimerController::toggleCreatorTask(const CreatorIdeaTask &block)
{
    _toggle(TimerTargetType::creatorTask, block.id(), [&] { startCreatorTask(block); });
}

void FocusTimerController::toggleCreatorPlatform(const CreatorPlatform &platform)
{
    _toggle(TimerTargetType::creatorPlatform, platform.id(), [&] { startCreatorPlatform(platform); });
}

void FocusTimerController::start(const Task &task)
{
    // Without an id there is no target for the row to refer to, so the press does nothing and
    // reports no failure.
    if (_disposed || !task.id())
        return;
    _start({.targetId = *task.id(),
            .title = task.title(),
            .kind = TimerTargetType::task,
            .values = {.categoryIdAtStart = task.categoryId(), .platformIdAtStart = task.platformId()}});
}

void FocusTimerController::startRoutine(const Routine &routine)
{
    if (_disposed || !routine.id())
        return;
    // With the creator feature off the routine is still timed, just with an empty attribution
    // list.
    std::vector<CreatorPlatformAttribution> attributions;
    if (_creatorIsEnabled())
        attributions = _deps.routines->listPlatformAttributions(routine.platformIds());
    _start({.targetId = *routine.id(),
            .title = routine.title(),
            .kind = TimerTargetType::routine,
            .values = {.categoryIdAtStart = routine.categoryId(),
                       .creatorPlatformAttributions = std::move(attributions)}});
}

void FocusTimerController::startCategory(const Category &category)
{
    if (_disposed || !category.id())
        return;
    // The category is both the target and the category recorded at the start.
    _start({.targetId = *category.id(),
            .title = category.name(),
            .kind = TimerTargetType::category,
            .values = {.categoryIdAtStart = category.id()}});
}

void FocusTimerController::startCreatorIdea(const CreatorContentIdea &idea)
{
    if (_disposed || !_creatorIsEnabled() || !idea.id())
        return;
    _start({.targetId = *idea.id(),
            .title = idea.title(),
            .kind = TimerTargetType::creatorIdea,
            .values = _creatorValues(*idea.id(), idea.title())});
}

void FocusTimerController::startCreatorTask(const CreatorIdeaTask &block)
{
    if (_disposed || !_creatorIsEnabled() || !block.id() || block.blockType() != CreatorIdeaBlockType::todo)
        return;
    // A block carries no idea title here, so _creatorValues takes the one in the loaded snapshot.
    _start({.targetId = *block.id(),
            .title = block.title(),
            .kind = TimerTargetType::creatorTask,
            .values = _creatorValues(block.ideaId(), std::nullopt)});
}

void FocusTimerController::startCreatorPlatform(const CreatorPlatform &platform)
{
    if (_disposed || !_creatorIsEnabled() || !platform.id())
        return;
    _start({.targetId = *platform.id(),
            .title = platform.name(),
            .kind = TimerTargetType::creatorPlatform,
            .values = {.platformIdAtStart = platform.id(),
                       .creatorPlatformAttributions = {
                           CreatorPlatformAttribution(platform.id(), platform.name(), platform.priority(), 0)}}});
}

bool FocusTimerController::_creatorIsEnabled() const
{
    // A missing predicate counts as switched off.
    return !_disposed && _deps.creatorIsEnabled && _deps.creatorIsEnabled();
}

FocusTimerStartValues FocusTimerController::_creatorValues(qint64 ideaId, const std::optional<QString> &ideaTitle) const
{
    // Loaded even when the caller knows the title, because the platform attributions come from it.
    CreatorIdeaTimerSnapshot snapshot = _deps.creator->loadIdeaTimerSnapshot(ideaId);
    return {.creatorIdeaId = ideaId,
            .creatorIdeaTitleSnapshot = ideaTitle ? *ideaTitle : snapshot.title,
            .creatorPlatformAttributions = std::move(snapshot.platforms)};
}

FocusTimerState runningFocusTimerState(TimerTargetType kind, qint64 targetId, const QString &title,
                                       const FocusTimerStartValues &values, const Instant &startedAt,
                                       std::chrono::microseconds elapsed)
{
    // Copies the start values into the state, so that _stopOnce can commit what held at the start
    // without looking the target up again.
    return FocusTimerState(FocusTimerSnapshotFields{
        .targetType = kind,
        .targetId = targetId,
        .targetTitle = title,
        .creatorIdeaId = values.creatorIdeaId,
        .categoryIdAtStart = values.categoryIdAtStart,
        .platformIdAtStart = values.platformIdAtStart,
        .creatorIdeaTitleSnapshot = values.creatorIdeaTitleSnapshot,
        .creatorPlatformAttributions = values.creatorPlatformAttributions,
        .startedAt = startedAt,
        .elapsed = elapsed,
    });
}

void FocusTimerController::_runFlightAfter(std::optional<Flight> &marker, const std::optional<Flight> &first,
                                           const std::optional<Flight> &second, const std::function<void()> &body)
{
    _runFlight(
        marker, [&] { return Earlier{_firstInFlight(first, second)}; },
        [&](const Earlier &earlier) {
            if (earlier.front())
                earlier.front()->get(); // its failure is this flight's failure
            // Locked after the wait, not before: the earlier flight's body takes _work too, so
            // waiting for it with the lock held would never end.
            const std::lock_guard work(_work);
            body();
        });
}

void FocusTimerController::_start(StartRequest request)
{
    // A start that meets another start in flight joins that one, whatever its target, and its own
    // request is not run. Otherwise it waits for a pending stop or, if there is none, a pending
    // update.
    _runFlightAfter(_pendingStart, _pendingStop, _pendingUpdate, [&] { _startOnce(request); });
}

void FocusTimerController::_startOnce(const StartRequest &request)
{
    if (_disposed)
        return;
    // A session kept for recovery blocks new starts, so its row is not pushed aside unnoticed.
    if (currentState().recovery())
        throw StateError(u"Korunan kronometre kaydı kurtarma bekliyor. Yeni kronometre başlatılmadan önce bu kayıt "
                         "açıkça ele alınmalı."_s);
    const bool wasRunning = currentState().isRunning();
    // The orchestrator reads this flag through its isStarting hook. Each way out below has to
    // clear it, early returns and the catch included.
    _isStarting = true;
    bool clockStarted = false;
    try {
        // Checked before the running session is touched: if the new target is not acceptable, the
        // old session simply goes on.
        _deps.database.read([&](SqlConnection &db) {
            _requireVisibleTarget(db, request.values.creatorIdeaId, request.targetId, request.kind);
        });
        if (_disposed) {
            _isStarting = false;
            return;
        }
        // Calls _stopOnce and not stop(), which would wait for the pending start, that is, for
        // this very call.
        if (wasRunning)
            _stopOnce(); // the running session is committed before the new one starts
        if (_disposed) {
            _isStarting = false;
            return;
        }

        const Instant start = _deps.clock().toLocal();
        // Kept as text because it identifies the row: later checkpoints and the commit look for
        // exactly this string.
        _startedAtText = start.toUtc().toIsoString();
        _lastObservedAt = start;
        _baseElapsed = std::chrono::microseconds(0);
        _lastPersistedElapsed.reset();
        _frozenAt.reset();
        // Started ahead of the insert, so the time the insert takes counts towards the session.
        _stopwatch.emplace(_deps.monotonic);
        clockStarted = true;

        _store->insertVisible(
            [&](SqlConnection &transaction) {
                // Checked again inside the inserting transaction, as the target may have changed
                // since the first look, for instance while the old session was being committed.
                _requireVisibleTarget(transaction, request.values.creatorIdeaId, request.targetId, request.kind);
            },
            activeTimerRow({.kind = request.kind,
                            .targetId = request.targetId,
                            .startedAtText = *_startedAtText,
                            .targetTitle = request.title,
                            .values = request.values,
                            .elapsedSeconds = 0,
                            .lastObservedAtText = *_startedAtText}));
    } catch (...) {
        _isStarting = false;
        // From here the clock belongs either to the failed new session or to an old one still
        // running. If task 3 runs and the first check refuses task 4, clockStarted is false and
        // task 3 keeps its clock. If the insert fails, task 3 is already stopped and everything is
        // cleared.
        if (clockStarted || !currentState().isRunning()) {
            _stopTicker();
            _clearClock();
        }
        throw;
    }
    _isStarting = false;
    if (_disposed)
        return;
    _recoveryRow.reset();
    // Published after the insert succeeded, so listeners do not see a session that has no row.
    // _lastObservedAt still holds the start instant, as _work keeps ticks from writing in between.
    _publish(runningFocusTimerState(request.kind, request.targetId, request.title, request.values, *_lastObservedAt,
                                    std::chrono::microseconds(0)));
    _startTicker();
    _recordTelemetry(u"timer_started"_s, 1);
}

void FocusTimerController::_requireVisibleTarget(SqlConnection &executor, std::optional<qint64> creatorIdeaId,
                                                 qint64 targetId, TimerTargetType kind) const
{
    const TimerRecordTarget target = SqliteTimerTargetResolver().requireVisible(executor, targetId, kind);
    // Compared when both sides name an idea. A block that now belongs to idea 4 but was pressed as
    // part of idea 3 is refused, since the session would be booked under the wrong idea.
    if (target.ideaId && creatorIdeaId && *target.ideaId != *creatorIdeaId)
        throw StateError(u"Creator hedefinin bağlı içerik fikri değişmiş; kronometre işlemi uygulanmadı."_s);
}

// ---- stopping ----

void FocusTimerController::stop()
{
    if (_disposed)
        return;
    // Waits for both a pending start and a pending update, so a stop pressed during a start ends
    // the session which that start creates.
    _runFlight(
        _pendingStop, [&] { return Earlier{_inFlight(_pendingStart), _inFlight(_pendingUpdate)}; },
        [&](const Earlier &earlier) {
            // Waited for before _work is taken, because those flights need the lock to finish.
            const std::exception_ptr failure = awaitAll(earlier);
            {
                const std::lock_guard work(_work);
                _stopOnce();
            }
            // An earlier failure does not prevent the stop; it is passed on once the stop is
            // through. If _stopOnce throws itself, that error is the one reported.
            if (failure)
                std::rethrow_exception(failure);
        });
}

void FocusTimerController::_stopOnce()
{
    const FocusTimerState state = currentState();
    if (_disposed || !state.isRunning())
        return;
    // Expects _work to be held, by stop() or by a start that replaces the session.
    _stopTicker();
    // The time since the freeze is added to the base without a new stopwatch, so the total stands
    // still while it is committed.
    if (_frozenAt)
        _reconcile(false);

    // Observation and elapsed time are taken once and used for the checkpoint, the end instant and
    // the duration, so the three describe the same moment.
    const Instant observed = Policy::nonDecreasingObservation(_deps.clock().toLocal(), _lastObservedAt);
    const std::chrono::microseconds elapsed = _currentElapsed();
    const Instant ended = Policy::canonicalEndedAt(elapsed, observed, *state.startedAt());
    // Rounded down to whole seconds: 1499.9 s counts as 1499.
    const qint64 durationSeconds = elapsed.count() / 1000000;
    try {
        // The active row gets the final figures before the commit. If the row is no longer this
        // session's, this throws and nothing is committed.
        _persistProgress(true, elapsed, observed);
        _committer->commit(FocusTimerSessionCommitRequest{
            .recordType = *state.targetType(),
            .targetId = *state.targetId(),
            .startedAtText = _startedAtText.value_or(state.startedAt()->toUtc().toIsoString()),
            .creatorIdeaId = state.creatorIdeaId(),
            .categoryIdAtStart = state.categoryIdAtStart(),
            .platformIdAtStart = state.platformIdAtStart(),
            .creatorIdeaTitleSnapshot = state.creatorIdeaTitleSnapshot(),
            .targetTitle = state.targetTitle(),
            .creatorPlatformAttributions = state.creatorPlatformAttributions(),
            .startedAt = *state.startedAt(),
            .endedAt = ended,
            .durationSeconds = durationSeconds,
        });
    } catch (...) {
        // The state was not changed yet, so the session still counts as running and stop can be
        // pressed again.
        _restartTickerAfterFailure();
        throw;
    }
    _stopTicker();
    if (_disposed)
        return;
    // The empty state goes out after the commit has succeeded; before that a failure would leave
    // listeners with a stopped timer and an open session.
    _publish(FocusTimerState());
    _stopwatch.reset();
    _baseElapsed = std::chrono::microseconds(0);
    _frozenAt.reset();
    _startedAtText.reset();
    _lastObservedAt.reset();
    _recoveryRow.reset();
    // A session under one second is handed to the committer like any other, but brings neither
    // telemetry nor invalidation.
    if (durationSeconds <= 0)
        return;
    _recordTelemetry(u"focus_seconds"_s, durationSeconds);
    if (const auto invalidator = _deps.invalidator) {
        const std::optional<qint64> ideaId = state.creatorIdeaId();
        const QString kindText = toCode(*state.targetType());
        // Queued rather than called, as _work is still held here. The captured copies outlive this
        // call and the session's state.
        _afterBody([invalidator, ideaId, kindText] { invalidator->afterTimerStopped(ideaId, kindText); });
    }
}

void FocusTimerController::checkpointForShutdown()
{
    if (_disposed)
        return;
    Earlier earlier;
    Outcome stopping;
    {
        // All three markers are read under one lock, so they show the flights of a single moment.
        const std::lock_guard lock(_markers);
        earlier = {_inFlight(_pendingStart), _inFlight(_pendingUpdate)};
        stopping = _inFlight(_pendingStop);
    }
    const std::exception_ptr failure = awaitAll(earlier);
    // A stop in flight writes the final figures itself, so a checkpoint of its own would be
    // redundant. If that stop failed, its error is thrown here and takes precedence over the one
    // kept above.
    if (stopping) {
        stopping->get();
    } else {
        const FlushAfter flush(*this);
        const std::lock_guard work(_work);
        // Forced, because the five-second interval must not hold back the last write. Without a
        // running session it does nothing.
        _persistProgress(true);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---- publication ----

void FocusTimerController::_publish(FocusTimerState state)
{
    {
        const std::lock_guard lock(_stateMutex);
        _current = std::move(state);
        // A flag and not a queue: ten publications before the next flush give one notification,
        // with the tenth state.
        _deliveryDue = true;
    }
    _postFlushUnlessOwner();
}

void FocusTimerController::_publishElapsed()
{
    if (_disposed)
        return;
    const FocusTimerState state = currentState();
    if (!state.isRunning())
        return;
    // Works on a copy of the fields with just the elapsed time replaced, so target and start
    // values stay as they were.
    FocusTimerSnapshotFields fields = state.fields();
    fields.elapsed = _currentElapsed();
    _publish(FocusTimerState(std::move(fields)));
}

void FocusTimerController::_afterBody(std::function<void()> action)
{
    {
        const std::lock_guard lock(_stateMutex);
        _afterActions.push_back(std::move(action));
    }
    _postFlushUnlessOwner();
}

// The owner thread is the one _context lives in; listeners and queued actions run there.
bool FocusTimerController::_onOwnerThread() const { return QThread::currentThread() == _context.thread(); }

void FocusTimerController::_postFlushUnlessOwner()
{
    // On the owner thread nothing is posted, so a method that publishes there needs a flush of its
    // own afterwards, outside _work.
    if (!_onOwnerThread())
        QMetaObject::invokeMethod(&_context, [this] { _flush(); }, Qt::QueuedConnection);
}

void FocusTimerController::_flushIfOwner()
{
    if (_onOwnerThread())
        _flush();
}

void FocusTimerController::_flush()
{
    bool deliver = false;
    std::vector<std::function<void()>> actions;
    {
        // State and actions are taken out under the lock and run after it is released, since a
        // listener that calls currentState() locks the same mutex.
        const std::lock_guard lock(_stateMutex);
        // Taking the flag also clears it, so a second flush posted for the same change finds
        // nothing to deliver.
        deliver = std::exchange(_deliveryDue, false);
        if (deliver)
            _published = _current;
        actions = std::exchange(_afterActions, {});
    }
    // After dispose neither the notification nor the actions taken out above are run.
    if (_disposed)
        return;
    // Listeners hear of the new state first, so an action that reloads data runs when they already
    // know the timer has stopped.
    if (deliver)
        notifyListeners();
    for (const auto &action : actions)
        action();
}

void FocusTimerController::_recordTelemetry(const QString &event, qint64 count) const
{
    // Telemetry is optional; without a sink the event is dropped.
    if (_deps.telemetry)
        _deps.telemetry(event, count);
}

} // namespace orvel
