#pragma once

#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "data/planner_test_database.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_fakes.h"

#include <QTemporaryDir>

namespace orvel::testing {

// A provider container with the focus timer on a real database, the clocks and the ticker faked.
struct FocusTimerContainer {
    PlannerTestDatabase files;
    QTemporaryDir logs;
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    ManualAppLifecycleSource lifecycle;
    FakeClocks clocks{Instant::utc(2026, 3, 16, 9)};
    FakeTickers tickers;
    ProviderContainer container{{appDatabaseBinding(files.database()),
                                 focusTimerEnvironmentProvider.bind(FocusTimerEnvironment{
                                     .lifecycle = &lifecycle,
                                     .tickers = tickers.factory(),
                                     .diagnostics = &diagnostics,
                                     .clock = clocks.clock(),
                                     .monotonic = clocks.monotonic(),
                                 })}};

    Task insertTask(const QString &title = QStringLiteral("Sayaç"))
    {
        return newTask(title, {.id = files.insertTaskRow(title)});
    }
};

} // namespace orvel::testing
