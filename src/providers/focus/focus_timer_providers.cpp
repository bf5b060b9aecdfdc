/*
 * Wires the focus timer from its platform environment, the database and the repositories, then
 * offers it in two further forms: commands for screens and a display controller for views. The
 * environment is a provider of its own, so the lifecycle, ticker and clocks can be replaced
 * without changing how the timer is put together.
 */
#include "providers/focus/focus_timer_providers.h"

#include "providers/core_providers.h"
#include "providers/invalidators/provider_focus_timer_projection_invalidator.h"
#include "providers/shell/creator_feature_controller.h"
#include "providers/store_providers.h"
#include "application/common/telemetry_reporter.h"
#include "core/platform/network_switch.h"
#include "services/diagnostics/local_diagnostics.h"

namespace orvel {

const Provider<FocusTimerEnvironment> focusTimerEnvironmentProvider("focusTimerEnvironmentProvider", [](ProviderRef &) {
    // Static because the environment carries a plain pointer to it, which must stay valid after
    // this lambda returns.
    static ManualAppLifecycleSource withoutWindowingSystem;
    // The two clocks are not named, so they keep the defaults from the struct, `systemClock` and
    // `steadyClock`.
    return FocusTimerEnvironment{
        .lifecycle = &withoutWindowingSystem,
        .tickers = eventLoopTickerFactory(),
        .diagnostics = &LocalDiagnostics::instance(),
    };
});

const ControllerProvider<FocusTimerController> focusTimerProvider("focusTimerProvider", [](ProviderRef &ref) {
    AppDatabase &database = *ref.watch(appDatabaseProvider);
    const FocusTimerEnvironment environment = ref.watch(focusTimerEnvironmentProvider);
    std::function<void(const QString &, qint64)> telemetry;
    // Checked once, when the timer is built. With the network disabled the function stays empty,
    // so whoever calls it must test it first.
    if (!isNetworkDisabled())
        telemetry = [](const QString &event, qint64 count) { TelemetryReporter::recordEvent(event, count); };
    // An environment bound in place of the default must set `lifecycle` and `diagnostics`, which
    // are null in a bare struct and are dereferenced here. The creator switch is read from the
    // database at each call, not fixed now, so the database must outlive the controller.
    return std::make_shared<FocusTimerController>(FocusTimerDependencies{
        .database = database,
        .routines = ref.watch(routineRepositoryProvider),
        .creator = ref.watch(creatorRepositoryProvider),
        .creatorIsEnabled = [&database] { return readCreatorEnabled(database); },
        .telemetry = std::move(telemetry),
        .invalidator = std::make_shared<ProviderFocusTimerProjectionInvalidator>(ref),
        .lifecycle = *environment.lifecycle,
        .tickers = environment.tickers,
        .diagnostics = *environment.diagnostics,
        .clock = environment.clock,
        .monotonic = environment.monotonic,
    });
});

const Provider<std::shared_ptr<FocusTimerCommands>> focusTimerCommandsProvider(
    "focusTimerCommandsProvider", [](ProviderRef &ref) {
        // The lambda keeps its own copy of `ref` and looks the timer up when it is called, so it
        // does not hold on to one particular controller.
        return std::make_shared<FocusTimerCommands>([ref] { return ref.controller(focusTimerProvider); });
    });

const ControllerProvider<FocusTimerDisplayController> focusTimerDisplayProvider(
    "focusTimerDisplayProvider", [](ProviderRef &ref) {
        return std::make_shared<FocusTimerDisplayController>(ref.watchController(focusTimerProvider));
    });

} // namespace orvel
