#pragma once

#include "providers/container/provider_binding.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/store_providers.h"
#include "core/platform/app_lifecycle.h"
#include "data/repositories/sqlite_focus_time_snapshot_repository.h"
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_fakes.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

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

    // The focus stores that pick today and this week themselves, over `database` and reading the
    // fake wall clock, so today's figures and the weekly goal follow the timer's day.
    std::vector<ProviderBinding> clockedStoreBindings(AppDatabase &database)
    {
        return {
            focusWeeklyGoalRepositoryProvider.bind(std::shared_ptr<FocusWeeklyGoalRepository>(
                std::make_shared<SqliteFocusWeeklyGoalRepository>(database, clocks.clock()))),
            focusTimeSnapshotRepositoryProvider.bind(
                std::make_shared<SqliteFocusTimeSnapshotRepository>(database, clocks.clock())),
        };
    }

    QTemporaryDir logs;
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    ManualAppLifecycleSource lifecycle;
    FakeClocks clocks;
    FakeTickers tickers;
};

} // namespace orvel::testing
