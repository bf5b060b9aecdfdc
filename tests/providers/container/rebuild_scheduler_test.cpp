#include "providers/container/rebuild_scheduler.h"

#include "providers/provider_test_support.h"

#include <memory>

namespace orvel::rebuild_scheduler_test {

using testing::settle;

// A screen's stand-in: counts its rebuilds where the test still sees them after it is gone.
struct Screen {
    explicit Screen(int &rebuilds) : scheduler([&rebuilds] { ++rebuilds; }) {}
    RebuildScheduler scheduler;
};

TEST(RebuildScheduler, ManyChangesInOneTurnRebuildOnceOnTheNextTurn)
{
    int rebuilds = 0;
    Screen screen(rebuilds);
    for (int change = 0; change < 5; ++change)
        screen.scheduler.schedule();
    EXPECT_EQ(rebuilds, 0) << "nothing runs before the turn ends";
    settle();
    EXPECT_EQ(rebuilds, 1);

    screen.scheduler.schedule();
    settle();
    EXPECT_EQ(rebuilds, 2) << "a later turn has a rebuild of its own";
}

TEST(RebuildScheduler, ARebuildDoneAtOnceTakesThePendingOnesPlace)
{
    int rebuilds = 0;
    Screen screen(rebuilds);
    screen.scheduler.schedule();
    screen.scheduler.cancel();
    settle();
    EXPECT_EQ(rebuilds, 0);

    // A change after the direct rebuild still gets its own, once.
    screen.scheduler.schedule();
    screen.scheduler.cancel();
    screen.scheduler.schedule();
    settle();
    EXPECT_EQ(rebuilds, 1);
}

TEST(RebuildScheduler, NothingRunsOnceItsOwnerIsGone)
{
    int rebuilds = 0;
    auto screen = std::make_unique<Screen>(rebuilds);
    screen->scheduler.schedule();
    screen.reset();
    settle();
    EXPECT_EQ(rebuilds, 0);
}

} // namespace orvel::rebuild_scheduler_test
