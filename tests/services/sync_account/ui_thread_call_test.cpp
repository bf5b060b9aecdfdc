#include "services/sync_account/ui_thread_call.h"

#include "core/utils/worker_pool.h"
#include "process_events_until.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace orvel {
namespace {

// A worker's step on the UI thread runs there and brings back its value or its error.
TEST(UiThreadCall, RunsOnTheThreadOfItsContextAndCarriesTheOutcomeBack)
{
    QObject context;
    WorkerPool pool;
    std::atomic<int> answer = 0;
    std::atomic<bool> failed = false;
    std::atomic<bool> ranHere = false;
    std::atomic<int> finished = 0;
    pool.start([&] {
        answer = callOnThreadOf(context, [&] {
            ranHere = QThread::currentThread() == context.thread();
            return 42;
        });
        ++finished;
    });
    pool.start([&] {
        try {
            callOnThreadOf(context, [] { throw StateError(QStringLiteral("refused")); });
        } catch (const StateError &error) {
            failed = error.message() == QStringLiteral("refused");
        }
        ++finished;
    });
    EXPECT_TRUE(testing::processEventsUntil([&] { return finished == 2; }, 5000));
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(ranHere);
    EXPECT_TRUE(failed);
}

// The UI thread waits for the pool (the program closes) while a job waits for the UI thread:
// the job gives up, the pool drains, and the step never runs afterwards. Before, both waited
// for each other for good.
TEST(UiThreadCall, AJobGivesUpWhenItsPoolIsDrainedOnTheThreadItNeeds)
{
    QObject context;
    auto pool = std::make_unique<WorkerPool>();
    WorkerPool *const draining = pool.get();
    std::atomic<bool> entered = false;
    std::atomic<bool> gaveUp = false;
    bool stepRan = false;
    pool->start([&] {
        entered = true;
        try {
            callOnThreadOf(context, [&] { stepRan = true; }, [draining] { return draining->isWaitedFor(); });
        } catch (const StateError &) {
            gaveUp = true;
        }
    });
    while (!entered)
        QThread::msleep(1);
    QThread::msleep(50); // the job now waits for this thread
    pool.reset();        // waits for the job without running this thread's events
    EXPECT_TRUE(gaveUp);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stepRan) << "a step given up is not run later";
}

// A step whose receiver is gone before it ran is not waited for.
TEST(UiThreadCall, AStepThrownAwayUnrunEndsTheWait)
{
    auto context = std::make_unique<QObject>();
    WorkerPool pool;
    std::atomic<bool> entered = false;
    std::atomic<bool> gaveUp = false;
    pool.start([&, target = context.get()] {
        entered = true;
        try {
            callOnThreadOf(*target, [] {});
        } catch (const StateError &) {
            gaveUp = true;
        }
    });
    while (!entered)
        QThread::msleep(1);
    QThread::msleep(50);
    context.reset(); // its posted events go with it
    EXPECT_TRUE(testing::processEventsUntil([&] { return gaveUp.load(); }, 5000));
}

} // namespace
} // namespace orvel
