/*
 * Drives a worker pool from a test thread that also pumps the Qt event loop. A job and its answer
 * go into run together; the job must execute on another thread, while the answer reaches the
 * calling thread only once events are processed there. The second test blocks several jobs on a
 * condition variable and expects a later job to run all the same.
 */
#include "core/utils/worker_pool.h"

#include "core/errors/errors.h"
#include "process_events_until.h"
#include "qt_core_application_test.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using WorkerPoolTest = testing::QtCoreApplicationTest;

TEST_F(WorkerPoolTest, RunsTheJobElsewhereAndAnswersOnTheUiThread)
{
    struct Case {
        const char *name;
        bool throws;
    };
    WorkerPool pool;
    for (const Case c : {Case{"returns", false}, Case{"throws", true}}) {
        SCOPED_TRACE(c.name);
        // Atomic because the worker writes it; the plain variables below are written only by the
        // answer, which is expected on this thread.
        std::atomic<QThread *> jobThread = nullptr;
        QThread *answerThread = nullptr;
        std::exception_ptr outcome;
        int answers = 0;
        pool.run(
            [&, throws = c.throws] {
                jobThread = QThread::currentThread();
                if (throws)
                    throw StateError(u"yazılamadı"_s);
            },
            [&](std::exception_ptr failure) {
                ++answers;
                answerThread = QThread::currentThread();
                outcome = failure;
            });
        EXPECT_EQ(answers, 0); // never within the call
        ASSERT_TRUE(testing::processEventsUntil([&] { return answers > 0; }));
        // One more pass over the event queue lets a second answer arrive, so the count of 1 also
        // catches a duplicate.
        QCoreApplication::processEvents();
        ASSERT_EQ(answers, 1);
        EXPECT_NE(jobThread.load(), QThread::currentThread());
        EXPECT_EQ(answerThread, QThread::currentThread());
        EXPECT_EQ(bool(outcome), c.throws);
        if (outcome) {
            EXPECT_THROW(std::rethrow_exception(outcome), StateError);
        }
    }
}

// A checkpoint stuck on a locked file must not hold up the values the program still loads.
TEST_F(WorkerPoolTest, JobsThatNeverReturnLeaveThreadsForTheRest)
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Declared after the mutex, the condition and the flag its jobs use, so it is destroyed before
    // them.
    WorkerPool pool;
    for (int stuck = 0; stuck < 3; ++stuck)
        pool.start([&] {
            std::unique_lock wait(mutex);
            opened.wait(wait, [&] { return open; });
        });
    std::atomic<bool> ran = false;
    pool.run([&] { ran = true; }, [](std::exception_ptr) {});
    EXPECT_TRUE(testing::processEventsUntil([&] { return ran.load(); }));
    {
        // Set under the mutex, so no waiter can read false and then miss the notification.
        const std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
}

} // namespace
} // namespace orvel
