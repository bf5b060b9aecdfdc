#pragma once

#include "providers/container/provider_binding.h"
#include "providers/focus/focus_timer_providers.h"
#include "core/platform/app_lifecycle.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_fakes.h"

#include <QTemporaryDir>

namespace orvel::testing {

// What the focus timer takes from the platform, faked: a diagnostics log in a folder of its own,
// a lifecycle that stays where the test puts it, and clocks and a ticker that move when the test
// moves them. `binding()` hands them to a container.
struct FakeFocusTimerEnvironment {
    explicit FakeFocusTimerEnvironment(Instant start) : clocks(start) {}

    ProviderBinding binding()
    {
        return focusTimerEnvironmentProvider.bind(FocusTimerEnvironment{
            .lifecycle = &lifecycle,
            .tickers = tickers.factory(),
            .diagnostics = &diagnostics,
            .clock = clocks.clock(),
            .monotonic = clocks.monotonic(),
        });
    }

    QTemporaryDir logs;
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    ManualAppLifecycleSource lifecycle;
    FakeClocks clocks;
    FakeTickers tickers;
};

} // namespace orvel::testing
