#pragma once

#include "providers/container/controller_provider.h"
#include "providers/container/provider.h"
#include "core/platform/app_lifecycle.h"
#include "core/utils/clock.h"
#include "core/utils/monotonic_clock.h"
#include "services/focus_timer/focus_timer_commands.h"
#include "services/focus_timer/focus_timer_controller.h"
#include "services/focus_timer/focus_timer_display_controller.h"
#include "services/focus_timer/focus_timer_runtime_orchestrator.h"

namespace orvel {

class LocalDiagnostics;

// What the focus timer takes from the platform. By default: a lifecycle that stays resumed
// (the program binds the windowing system's), the event loop's ticker, the process's
// diagnostics log and the real clocks; tests bind fakes.
struct FocusTimerEnvironment {
    AppLifecycleSource *lifecycle = nullptr;
    FocusTimerTickerFactory tickers;
    LocalDiagnostics *diagnostics = nullptr;
    Clock clock = systemClock;
    MonotonicClock monotonic = steadyClock;
};
extern const Provider<FocusTimerEnvironment> focusTimerEnvironmentProvider;

// The one focus timer; built on first use (which restores the stored session) and kept as
// long as the container lives.
extern const ControllerProvider<FocusTimerController> focusTimerProvider;
// The timer's operations for screens, each failure a result rather than an exception.
extern const Provider<std::shared_ptr<FocusTimerCommands>> focusTimerCommandsProvider;
// The timer in whole seconds without the recovery state, for views that show the time; built
// anew with the timer, so a restored timer is the one shown.
extern const ControllerProvider<FocusTimerDisplayController> focusTimerDisplayProvider;

} // namespace orvel
