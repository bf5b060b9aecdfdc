/*
 * Drives the focus timer through a provider container on a real database, with the clocks and the
 * ticker moved by hand, and checks what its providers publish. Where a listener must hear of a
 * change, the test runs the event loop, since the container queues its notifications there. Two
 * tests invalidate the timer, to see that the display and the commands turn to the new one.
 */
#include "providers/focus/focus_timer_container.h"
#include "providers/provider_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

TEST(FocusTimerProviders, TheDisplayChangesOncePerWholeSecond)
{
    testing::FocusTimerContainer c;
    std::vector<qint64> shown;
    const ProviderSubscription display = c.container.listen(
        focusTimerDisplayProvider, [&](const FocusTimerState &state) { shown.push_back(state.elapsedSeconds()); });
    int published = 0;
    const ProviderSubscription timer =
        c.container.listen(focusTimerProvider, [&](const FocusTimerState &) { ++published; });

    c.container.controller(focusTimerProvider)->start(c.insertTask());
    QCoreApplication::processEvents();
    // Whole seconds after the six ticks read 0, 1, 1, 2, 2, 3, so three of them are new to the
    // display. The clock moves before the tick, because the tick only makes the timer look at it.
    for (int i = 0; i < 6; ++i) { // ticks every half second
        c.clocks.advance(500ms);
        c.tickers.tick();
        QCoreApplication::processEvents();
    }
    // The start and six ticks publish at least seven states, also where the whole second stays the
    // same.
    EXPECT_GT(published, 6);
    EXPECT_EQ(shown, (std::vector<qint64>{0, 1, 2, 3})) << "the start, then each new whole second";
    EXPECT_EQ(c.container.read(focusTimerDisplayProvider).elapsed(), 3s);
}

// A restore or a data operation builds the timer anew; the display shows that one, not the
// disposed timer it was built over.
TEST(FocusTimerProviders, TheDisplayFollowsATimerBuiltAnew)
{
    testing::FocusTimerContainer c;
    std::vector<std::optional<qint64>> shown;
    const ProviderSubscription display = c.container.listen(
        focusTimerDisplayProvider, [&](const FocusTimerState &state) { shown.push_back(state.targetId()); });
    const Task task = c.insertTask();
    c.container.invalidate(focusTimerProvider);
    QCoreApplication::processEvents();

    // The controller is fetched after the invalidation, so this starts the new timer.
    c.container.controller(focusTimerProvider)->start(task);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.container.read(focusTimerDisplayProvider).targetId(), task.id());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), task.id());
}

TEST(FocusTimerProviders, OnlyTheTimerItselfCarriesTheRecoveryState)
{
    testing::FocusTimerContainer c;
    // The row must be there before the first read builds the timer. Its 60 seconds span 08:00 to
    // 08:01, an hour before the fake clock's 09:00.
    c.files.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, "
                    "last_observed_at) VALUES (1, 'task', 404, '2026-03-16T08:00:00.000Z', 60, "
                    "'2026-03-16T08:01:00.000Z')"_s);
    EXPECT_TRUE(c.container.read(focusTimerProvider).recovery());
    EXPECT_FALSE(c.container.read(focusTimerDisplayProvider).recovery());
}

TEST(FocusTimerProviders, TheCommandsPressTheTimerTheContainerHoldsNow)
{
    testing::FocusTimerContainer c;
    // Fetched once, before the invalidation, and pressed after it: commands that kept their first
    // controller would start the disposed timer.
    const auto commands = c.container.read(focusTimerCommandsProvider);
    const auto before = c.container.controller(focusTimerProvider);
    c.container.invalidate(focusTimerProvider); // as a restore does

    EXPECT_TRUE(commands->toggleTask(c.insertTask()).isSuccess());
    const auto now = c.container.controller(focusTimerProvider);
    EXPECT_NE(now, before);
    EXPECT_TRUE(now->state().isRunning());
    EXPECT_FALSE(before->state().isRunning());
}

TEST(FocusTimerProviders, AStoppedSessionRefreshesTheFocusStatisticsAndTheTaskViews)
{
    testing::FocusTimerContainer c;
    const auto timer = c.container.controller(focusTimerProvider);
    timer->start(c.insertTask());
    c.clocks.advance(3s);
    // Recording covers the stop alone, so what the start invalidates is not in the list.
    const QStringList seen = testing::invalidationsOf(c.container, [&] { timer->stop(); });
    EXPECT_EQ(seen, (QStringList{u"+focusTimeSnapshotRevisionProvider"_s, u"focusTimeSnapshotProvider"_s,
                                 u"focusDerivedDataProvider"_s, u"focusWeeklyPlanProvider"_s,
                                 u"taskTimeTotalsProvider"_s, u"taskDetailTimeEntriesProvider"_s,
                                 u"taskDetailTotalSecondsProvider"_s}));
    EXPECT_EQ(c.container.read(focusTimeSnapshotRevisionProvider), 1);
}

} // namespace
} // namespace orvel
