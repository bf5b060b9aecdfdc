#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/change_notifier.h"
#include "core/utils/clock.h"
#include "core/utils/monotonic_clock.h"
#include "domain/models/focus/focus_timer_state.h"
#include "domain/models/timer_record_target.h"
#include "services/focus_timer/focus_timer_runtime_orchestrator.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

class ActiveTimerStore;
class AppDatabase;
class Category;
class CreatorContentIdea;
class CreatorIdeaTask;
class CreatorPlatform;
class CreatorRepository;
class FocusTimerProjectionInvalidator;
class FocusTimerSessionCommitter;
class LocalDiagnostics;
class Routine;
class RoutineRepository;
class SqlConnection;
class Task;
struct FocusTimerStartValues;

// Everything the focus timer works with; tests give fakes for the clocks, the ticker and
// the lifecycle source.
struct FocusTimerDependencies {
    AppDatabase &database;
    std::shared_ptr<RoutineRepository> routines{};
    std::shared_ptr<CreatorRepository> creator{};
    // Whether the creator workspace is switched on, as stored; callable from any thread.
    std::function<bool()> creatorIsEnabled{};
    // Counts a usage event; empty while the network is switched off.
    std::function<void(const QString &event, qint64 count)> telemetry{};
    // Called on the controller's thread after a committed session.
    std::shared_ptr<FocusTimerProjectionInvalidator> invalidator{};
    AppLifecycleSource &lifecycle;
    FocusTimerTickerFactory tickers;
    LocalDiagnostics &diagnostics;
    Clock clock = systemClock;
    MonotonicClock monotonic = steadyClock;
};

// The one focus timer: the running session in memory and in the single `active_timer` row,
// measured on a monotonic clock, checkpointed, committed as one time entry when it stops, and
// restored (or kept as a protected row) after a restart or crash.
//
// Built and disposed on one thread (the UI thread), which hears every new state. The
// operations may be called from any thread: each kind is single-flight (a call while one of
// its kind runs waits for that one and shares its outcome), and the bodies run one at a time
// in the order the ordering rules give.
class FocusTimerController : public ChangeNotifier {
public:
    using State = FocusTimerState;

    // Restores the stored session before it returns.
    explicit FocusTimerController(FocusTimerDependencies dependencies);
    ~FocusTimerController() override;

    // The last published state; on the controller's thread.
    const FocusTimerState &state() const { return _published; }
    // The state now, from any thread.
    FocusTimerState currentState() const;

    // A toggle waits for the operations in flight, then stops the timer when it runs on that
    // item and starts it there otherwise.
    void toggleTask(const Task &task);
    void start(const Task &task);
    void toggleRoutine(const Routine &routine);
    void startRoutine(const Routine &routine);
    void toggleCategory(const Category &category);
    void startCategory(const Category &category);
    void toggleCreatorIdea(const CreatorContentIdea &idea);
    void startCreatorIdea(const CreatorContentIdea &idea);
    void toggleCreatorTask(const CreatorIdeaTask &block);
    void startCreatorTask(const CreatorIdeaTask &block);
    void toggleCreatorPlatform(const CreatorPlatform &platform);
    void startCreatorPlatform(const CreatorPlatform &platform);

    // Commits the running session as a time entry and returns to idle; nothing when idle.
    void stop();
    // Moves the running session's start and retargets it.
    void updateActiveTimer(const Instant &newStart, const TimerRecordTarget &target);
    // Deletes the protected row when it is unchanged and returns to idle; no time entry. A row
    // the database would not give up is never deleted blind: retry first.
    void discardRecoveryTimer();
    // Reads the stored row again; whether a timer runs afterwards.
    bool retryRecoveryTimer();
    // Waits for the operations in flight and writes a final progress checkpoint.
    void checkpointForShutdown();
    // Stops the ticker, leaves the lifecycle source; every later call does nothing.
    void dispose() override;

private:
    struct StartRequest;
    struct EditableSnapshot;
    // An operation in flight: its outcome, and a number that tells two flights apart.
    struct Flight {
        std::shared_future<void> outcome;
        quint64 number = 0;
    };

    using Outcome = std::optional<std::shared_future<void>>;
    using Earlier = std::vector<Outcome>;

    // Runs `body` as the one flight of `marker`'s kind, or, when one is in flight, waits for
    // that one and shares its outcome. `earlier` picks, at the moment the flight is launched,
    // the flights it must wait for: only ones launched before it, so no two wait for each other.
    void _runFlight(std::optional<Flight> &marker, const std::function<Earlier()> &earlier,
                    const std::function<void(const Earlier &)> &body);
    // `_runFlight` that first waits for the first of `first` and `second` in flight (its failure
    // is this flight's), then runs `body` holding `_work`.
    void _runFlightAfter(std::optional<Flight> &marker, const std::optional<Flight> &first,
                         const std::optional<Flight> &second, const std::function<void()> &body);
    // The outcome of the flight `marker` holds, or of the first of two that holds one; under `_markers`.
    static Outcome _inFlight(const std::optional<Flight> &marker);
    static Outcome _firstInFlight(const std::optional<Flight> &first, const std::optional<Flight> &second);

    void _start(StartRequest request);
    void _startOnce(const StartRequest &request);
    void _stopOnce();
    void _updateActiveTimerOnce(const Instant &newStart, const TimerRecordTarget &target);
    EditableSnapshot _editableTargetSnapshot(const TimerRecordTarget &target);
    void _requireVisibleTarget(SqlConnection &executor, std::optional<qint64> creatorIdeaId, qint64 targetId,
                               TimerTargetType kind) const;
    bool _runsOn(TimerTargetType kind, const std::optional<qint64> &id) const;
    void _toggle(TimerTargetType kind, const std::optional<qint64> &id, const std::function<void()> &start);
    bool _creatorIsEnabled() const;
    // The idea, its title (the one given, else the stored one) and its linked platforms.
    FocusTimerStartValues _creatorValues(qint64 ideaId, const std::optional<QString> &ideaTitle) const;

    // Restore and recovery.
    void _restore();
    void _scheduleCreatorGate();

    // The clock and its checkpoints; the callers hold `_work`.
    std::chrono::microseconds _currentElapsed() const;
    bool _shouldPersistProgress() const;
    void _persistProgress(bool force, std::optional<std::chrono::microseconds> elapsedOverride = std::nullopt,
                          std::optional<Instant> observedAtOverride = std::nullopt);
    void _freeze();
    void _reconcile(bool restartMonotonic);
    void _clearClock();
    void _startTicker();
    void _stopTicker();
    void _handleTick();
    void _handleLifecycleAction(FocusTimerLifecycleAction action);
    void _restartTickerAfterFailure();

    // Publication. A new state and the actions that follow a body reach the controller's
    // thread when the body has let go of `_work`: at once when it ran there, else posted.
    void _publish(FocusTimerState state);
    void _publishElapsed();
    void _afterBody(std::function<void()> action);
    bool _onOwnerThread() const;
    void _postFlushUnlessOwner();
    void _flushIfOwner();
    void _flush();
    void _recordTelemetry(const QString &event, qint64 count) const;

    // Declared before a body takes `_work`, so it flushes after the lock is gone.
    struct FlushAfter {
        FocusTimerController &controller;
        ~FlushAfter() { controller._flushIfOwner(); }
    };

    FocusTimerDependencies _deps;
    std::unique_ptr<ActiveTimerStore> _store;
    std::unique_ptr<FocusTimerSessionCommitter> _committer;
    std::unique_ptr<FocusTimerRuntimeOrchestrator> _orchestrator;

    // Serialises every body: an operation, a checkpoint, a tick's write, a lifecycle action.
    mutable std::mutex _work;
    std::optional<Stopwatch> _stopwatch;
    std::chrono::microseconds _baseElapsed{0};
    std::optional<std::chrono::microseconds> _lastPersistedElapsed;
    std::optional<Instant> _frozenAt;
    std::optional<QString> _startedAtText;
    std::optional<Instant> _lastObservedAt;
    std::optional<SqlRow> _recoveryRow;

    // The in-flight markers.
    std::mutex _markers;
    quint64 _flights = 0;
    std::optional<Flight> _pendingStart;
    std::optional<Flight> _pendingStop;
    std::optional<Flight> _pendingUpdate;

    mutable std::mutex _stateMutex;
    FocusTimerState _current;
    FocusTimerState _published;
    bool _deliveryDue = false;
    std::vector<std::function<void()>> _afterActions;

    std::atomic<bool> _isStarting{false};
    std::atomic<bool> _disposed{false};
    QObject _context; // lives on the controller's thread; carries posted deliveries
};

} // namespace orvel
