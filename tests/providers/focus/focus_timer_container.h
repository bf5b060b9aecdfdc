#pragma once

#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "data/planner_test_database.h"

namespace orvel::testing {

// A provider container with the focus timer on a real database, the clocks and the ticker faked.
struct FocusTimerContainer : FakeFocusTimerEnvironment {
    FocusTimerContainer() : FakeFocusTimerEnvironment(Instant::utc(2026, 3, 16, 9)) {}

    PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database()), binding()}};

    Task insertTask(const QString &title = QStringLiteral("Sayaç"))
    {
        return newTask(title, {.id = files.insertTaskRow(title)});
    }
};

} // namespace orvel::testing
