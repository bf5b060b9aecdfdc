/*
 * Tests how columns are warmed in frame runs, with a fake clock and fake frames in place of real
 * time. WarmupFrames hands the warm-up two callbacks, one that spends clock time and notes the
 * index and one that says whether the columns still count. The tests then turn frames by hand and
 * compare the noted order.
 */
#include "features/creator/workspace/creator_column_warmup.h"
#include "support/fake_preparation_frames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace orvel;

namespace {

// Each column warmed spends 2,000 µs of the clock, so a frame run has room for two before the
// scheduler's 3,000 µs budget is spent.
struct WarmupFrames : orvel::testing::FakePreparationFrames {
    std::vector<int> warmed;
    bool current = true;

    std::function<void(int)> warm()
    {
        return [this](int index) {
            now += 2000;
            warmed.push_back(index);
        };
    }
    std::function<bool()> isCurrent()
    {
        // Reads the flag at each call, so a test can turn it off while a warm-up is under way.
        return [this] { return current; };
    }
};

TEST(CreatorColumnWarmup, WarmsEachColumnOnceInFrameRunsThatKeepToTheBudget)
{
    WarmupFrames frames;
    CreatorColumnWarmup warmup(frames.scheduler);
    warmup.start(3, frames.isCurrent(), frames.warm());
    EXPECT_TRUE(frames.warmed.empty()) << "nothing is warmed before the loop turns";
    ASSERT_TRUE(frames.runFrame());
    // Column 0 ends at 2,000 µs, still under 3,000, so column 1 starts and ends at 4,000; column 2
    // waits for the next run.
    EXPECT_EQ(frames.warmed, (std::vector<int>{0, 1}));
    EXPECT_TRUE(warmup.isRunning());
    frames.runOut();
    EXPECT_EQ(frames.warmed, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(warmup.isRunning());
}

// What stops or replaces a warm-up after its first frame run, and what it has warmed in the end.
struct Interruption {
    const char *name;
    std::function<void(WarmupFrames &, CreatorColumnWarmup &)> interrupt;
    std::vector<int> warmed;
};

TEST(CreatorColumnWarmup, StopsWhenTheUserTypesOrTheColumnsChangeAndStartsOverForNewColumns)
{
    const Interruption cases[] = {
        {"a keystroke makes the rest itself", [](WarmupFrames &, CreatorColumnWarmup &w) { w.cancel(); }, {0, 1}},
        {"the columns are no longer current", [](WarmupFrames &f, CreatorColumnWarmup &) { f.current = false; }, {0, 1}},
        {"columns built anew start over",
         [](WarmupFrames &f, CreatorColumnWarmup &w) { w.start(2, f.isCurrent(), f.warm()); },
         {0, 1, 0, 1}},
    };
    for (const Interruption &c : cases) {
        SCOPED_TRACE(c.name);
        WarmupFrames frames;
        CreatorColumnWarmup warmup(frames.scheduler);
        warmup.start(4, frames.isCurrent(), frames.warm());
        ASSERT_TRUE(frames.runFrame());
        // Columns 0 and 1 of 4 are warmed by now. A stop leaves it at that, while a new start
        // counts from 0 again.
        c.interrupt(frames, warmup);
        frames.runOut();
        EXPECT_EQ(frames.warmed, c.warmed);
        EXPECT_FALSE(warmup.isRunning());
    }
}

TEST(CreatorColumnWarmup, GoneBeforeItsFrameWarmsNothing)
{
    WarmupFrames frames;
    auto warmup = std::make_unique<CreatorColumnWarmup>(frames.scheduler);
    warmup->start(2, frames.isCurrent(), frames.warm());
    // The warm-up goes while its first run is still due, so that run must not reach the destroyed
    // object.
    warmup.reset();
    frames.runOut();
    EXPECT_TRUE(frames.warmed.empty());
}

} // namespace
