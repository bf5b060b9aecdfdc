/*
 * Pins the run-once contract of a write that two threads may ask for: complete() waits for a run
 * already under way, does the write itself when no run has begun, and a later run() then does
 * nothing.
 */
#include "core/utils/shared_write.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace orvel {
namespace {

TEST(SharedWrite, TheUiThreadWaitsForTheWriteAWorkerBeganAndNeverRunsItAgain)
{
    std::atomic<int> runs{0};
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    SharedWrite write([&] {
        // A second run would raise this count, and the second set_value() would throw.
        ++runs;
        started.set_value();
        released.wait();
    });
    std::thread worker([&] { write.run(); });
    // Ensures the worker is inside the write before complete() is called.
    started.get_future().wait();
    std::atomic<bool> completed{false};
    std::thread ui([&] {
        write.complete();
        completed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(completed.load()) << "complete returned while the worker still wrote";
    // Must come before the joins, since the write blocks until then.
    release.set_value();
    ui.join();
    worker.join();
    EXPECT_TRUE(completed.load());
    EXPECT_EQ(runs.load(), 1);
}

TEST(SharedWrite, AWriteNoWorkerBeganRunsWhereItIsNeededAndTheWorkerFindsItDone)
{
    int runs = 0;
    SharedWrite write([&] { ++runs; });
    write.complete();
    EXPECT_EQ(runs, 1);
    std::thread worker([&] { write.run(); });
    worker.join();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace orvel
