/*
 * Runs the focus timer providers in a container over a test database, with time moved by hand
 * through fake clocks and a fake ticker. Each test acts on the timer's controller or on the stored
 * row, then compares what the full timer state, the display state and the dependent statistics
 * providers show. Advancing the clock does not tick by itself, and notifications are let through
 * by processing events, so a test has to do both when it counts updates.
 */
#include "app/providers/focus/focus_timer_providers.h"
#include "app/providers/provider_database.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_fakes.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

// The container's focus timer on a real database, with the clocks and the ticker faked.
struct FocusTimerContainer {
    testing::PlannerTestDatabase files;
    QTemporaryDir logs;
    // Asks for the directory through a callback on `this`, so `logs` has to be declared before it
    // and the struct must stay where it was built.
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    ManualAppLifecycleSource lifecycle;
    testing::FakeClocks clocks{Instant::utc(2026, 3, 16, 9)};
    testing::FakeTickers tickers;
    // Last on purpose: members are destroyed in reverse order, so the container goes before the
    // lifecycle source, diagnostics, clocks and tickers its environment points to.
    ProviderContainer container{{appDatabaseBinding(files.database()),
                                 focusTimerEnvironmentProvider.bind(FocusTimerEnvironment{
                                     .lifecycle = &lifecycle,
                                     .tickers = tickers.factory(),
                                     .diagnostics = &diagnostics,
                                     .clock = clocks.clock(),
                                     .monotonic = clocks.monotonic(),
                                 })}};

    Task insertTask()
    {
        const qint64 id = files.database().exclusive([](SqlConnection &c) {
            return c.insert(u"tasks"_s, {{u"title"_s, u"Sayaç"_s},
                                         {u"status"_s, u"active"_s},
                                         {u"created_at"_s, u"2024-01-01T00:00:00.000"_s},
                                         {u"updated_at"_s, u"2024-01-01T00:00:00.000"_s}});
        });
        // The returned task carries the id of the inserted row, so a timer started on it refers to
        // a task that exists in the database.
        return testing::newTask(u"Sayaç"_s, {.id = id});
    }
};

TEST(FocusTimerProviders, TheDisplayChangesOncePerWholeSecond)
{
    FocusTimerContainer c;
    std::vector<qint64> shown;
    const ProviderSubscription display = c.container.listen(
        focusTimerDisplayProvider, [&](const FocusTimerState &state) { shown.push_back(state.elapsedSeconds()); });
    int published = 0;
    const ProviderSubscription timer =
        c.container.listen(focusTimerProvider, [&](const FocusTimerState &) { ++published; });

    c.container.controller(focusTimerProvider)->start(c.insertTask());
    // Lets the start be delivered on its own, which puts the 0 first in `shown`.
    QCoreApplication::processEvents();
    for (int i = 0; i < 6; ++i) { // ticks every half second
        c.clocks.advance(500ms);
        c.tickers.tick();
        // Events are processed after each tick, so that two ticks cannot merge into one
        // notification and hide an extra display change.
        QCoreApplication::processEvents();
    }
    // The start and six ticks give at least seven updates of the timer itself, while the display
    // changes only four times: at 0.5, 1.5 and 2.5 seconds the whole second is unchanged.
    EXPECT_GT(published, 6);
    EXPECT_EQ(shown, (std::vector<qint64>{0, 1, 2, 3})) << "the start, then each new whole second";
    EXPECT_EQ(c.container.read(focusTimerDisplayProvider).elapsed(), 3s);
}

TEST(FocusTimerProviders, OnlyTheTimerItselfCarriesTheRecoveryState)
{
    FocusTimerContainer c;
    // The row is stored before the first read, so the timer finds an unfinished session when it is
    // built. This test inserts no task 404 for it to belong to.
    c.files.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, "
                    "last_observed_at) VALUES (1, 'task', 404, '2026-03-16T08:00:00.000Z', 60, "
                    "'2026-03-16T08:01:00.000Z')"_s);
    EXPECT_TRUE(c.container.read(focusTimerProvider).recovery());
    EXPECT_FALSE(c.container.read(focusTimerDisplayProvider).recovery());
}

TEST(FocusTimerProviders, AStoppedSessionRefreshesTheFocusStatisticsAndTheTaskViews)
{
    FocusTimerContainer c;
    const auto timer = c.container.controller(focusTimerProvider);
    timer->start(c.insertTask());
    c.clocks.advance(3s);
    const QStringList seen = testing::invalidationsOf(c.container, [&] { timer->stop(); });
    // The order is compared as well as the names: the revision comes first, then the providers
    // refreshed with it.
    EXPECT_EQ(seen, (QStringList{u"+focusTimeSnapshotRevisionProvider"_s, u"focusTimeSnapshotProvider"_s,
                                 u"focusDerivedDataProvider"_s, u"focusWeeklyPlanProvider"_s,
                                 u"taskTimeTotalsProvider"_s, u"taskDetailTimeEntriesProvider"_s,
                                 u"taskDetailTotalSecondsProvider"_s}));
    EXPECT_EQ(c.container.read(focusTimeSnapshotRevisionProvider), 1);
}

} // namespace
} // namespace orvel
