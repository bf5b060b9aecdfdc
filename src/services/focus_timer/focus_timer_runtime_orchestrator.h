#pragma once

#include "core/platform/app_lifecycle.h"
#include "services/focus_timer/focus_timer_lifecycle_policy.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

class LocalDiagnostics;

// A running periodic ticker; `cancel` stops it for good (a second call does nothing).
class FocusTimerTickerHandle {
public:
    virtual ~FocusTimerTickerHandle() = default;
    virtual void cancel() = 0;
};

// Starts a ticker that calls `onTick` once per `period`; may throw when it cannot.
using FocusTimerTickerFactory =
    std::function<std::unique_ptr<FocusTimerTickerHandle>(std::chrono::milliseconds period, std::function<void()> onTick)>;

// The program's ticker: a QTimer of the event loop of the thread that called this factory
// maker; ticks arrive on that thread, and the factory it returns may be called and its
// handles cancelled from any thread.
FocusTimerTickerFactory eventLoopTickerFactory();

// Owns the focus timer's one-second ticker and listens to the application's lifecycle.
// A ticker generation makes the late ticks of a stopped or replaced ticker harmless.
// Thread-safe; the hooks are called without its lock held.
class FocusTimerRuntimeOrchestrator {
public:
    struct Hooks {
        std::function<bool()> isRunning;
        std::function<bool()> isStarting;
        std::function<void(FocusTimerLifecycleAction)> onLifecycleAction;
        std::function<void()> onTick;
    };

    static constexpr std::chrono::milliseconds tickPeriod{1000};

    // Registers itself with `lifecycle` (which must outlive it, or its dispose) at once.
    FocusTimerRuntimeOrchestrator(AppLifecycleSource &lifecycle, FocusTimerTickerFactory tickers, Hooks hooks,
                                  LocalDiagnostics &diagnostics);
    ~FocusTimerRuntimeOrchestrator();
    FocusTimerRuntimeOrchestrator(const FocusTimerRuntimeOrchestrator &) = delete;
    FocusTimerRuntimeOrchestrator &operator=(const FocusTimerRuntimeOrchestrator &) = delete;

    // Replaces any ticker with a new one; false (and no ticker) when disposed, detached,
    // raced by another start or stop, or when the ticker could not be created (logged
    // under "timer-ticker-start").
    bool startTicker();
    void stopTicker();
    bool isTicking() const;
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Leaves the lifecycle source and stops the ticker; a second call does nothing.
    void dispose();

private:
    AppLifecycleSource &_lifecycle;
    FocusTimerTickerFactory _tickers;
    Hooks _hooks;
    LocalDiagnostics &_diagnostics;
    int _observer = 0;

    mutable std::mutex _mutex;
    AppLifecycleState _lastState = AppLifecycleState::resumed;
    std::unique_ptr<FocusTimerTickerHandle> _ticker;
    quint64 _generation = 0;
    bool _disposed = false;
};

} // namespace orvel
