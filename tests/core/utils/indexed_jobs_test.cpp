/*
 * Runs runIndexedJobs on real threads to check that each index runs once, that the caller works
 * beside the pool's helpers or alone when the pool is full, and that the lowest failing index
 * decides the error. JobLog records runs and threads, and jobs wait on condition variables, so
 * overlap and failure order are forced rather than left to timing.
 */
#include "core/utils/indexed_jobs.h"

#include "core/errors/errors.h"
#include "core/utils/worker_pool.h"
#include "qt_core_application_test.h"

#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using RunIndexedJobsTest = testing::QtCoreApplicationTest;

// The threads that ran jobs, and how often each job ran.
struct JobLog {
    std::mutex mutex;
    std::condition_variable changed;
    QSet<QThread *> threads;
    std::array<std::atomic<int>, 16> runs{};

    // The index must stay below 16, the size of runs. The counters are atomic, but the set needs
    // the mutex, which waitForThreads also holds while it checks the size, so no wake-up is lost.
    void enter(int index)
    {
        ++runs[static_cast<std::size_t>(index)];
        const std::lock_guard lock(mutex);
        threads.insert(QThread::currentThread());
        changed.notify_all();
    }
    // Gives false after ten seconds, so a missing helper fails the test instead of hanging it.
    bool waitForThreads(qsizetype count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() >= count; });
    }
};

TEST_F(RunIndexedJobsTest, RunsEveryJobOnceOnTheCallerAndItsHelpersAtOnce)
{
    WorkerPool pool;
    JobLog log;
    std::atomic<int> metTheOthers = 0;
    // Three helpers and the caller make four threads. Each of jobs 0 to 3 holds its thread until
    // all four have entered a job.
    runIndexedJobs(12, &pool, 3, [&](int index) {
        log.enter(index);
        // The first four jobs end only once four threads run jobs side by side.
        if (index < 4 && log.waitForThreads(4))
            ++metTheOthers;
    });
    for (int index = 0; index < 12; ++index)
        EXPECT_EQ(log.runs[static_cast<std::size_t>(index)].load(), 1) << "job " << index;
    EXPECT_EQ(metTheOthers.load(), 4);
    EXPECT_EQ(log.threads.size(), 4);
    EXPECT_TRUE(log.threads.contains(QThread::currentThread()));
}

// The export's helpers come from the program's pool, which other work may fill.
TEST_F(RunIndexedJobsTest, FinishesOnTheCallingThreadWhenThePoolHasNoThreadFree)
{
    WorkerPool pool;
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // More than the pool's threads: every thread is taken and the helpers queue behind.
    for (int stuck = 0; stuck < std::max(4, QThread::idealThreadCount()) + 2; ++stuck)
        pool.start([&] {
            std::unique_lock wait(mutex);
            opened.wait(wait, [&] { return open; });
        });
    JobLog log;
    // The pool's threads are still blocked here, so this returns only if the call does not wait
    // for helpers that never started.
    runIndexedJobs(8, &pool, 3, [&](int index) { log.enter(index); });
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(log.runs[static_cast<std::size_t>(index)].load(), 1) << "job " << index;
    EXPECT_EQ(log.threads, QSet<QThread *>{QThread::currentThread()});
    {
        // Changing the flag under the mutex keeps a waiter from missing the notification between
        // its check and its sleep.
        const std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
}

TEST_F(RunIndexedJobsTest, RethrowsTheFailureOfTheLowestJobThatFailed)
{
    WorkerPool pool;
    for (const int helpers : {0, 3}) {
        SCOPED_TRACE(helpers);
        JobLog log;
        std::mutex mutex;
        std::condition_variable fiveFailed;
        bool failedFive = false;
        QString message;
        try {
            runIndexedJobs(8, &pool, helpers, [&](int index) {
                log.enter(index);
                if (index == 5) {
                    {
                        const std::lock_guard lock(mutex);
                        failedFive = true;
                    }
                    fiveFailed.notify_all();
                    throw StateError(u"beşinci"_s);
                }
                if (index == 2) {
                    // With helpers, the later failure comes first in time.
                    std::unique_lock lock(mutex);
                    // Without helpers job 2 runs before job 5 on the same thread, so waiting would
                    // only use up the ten seconds.
                    if (helpers > 0)
                        fiveFailed.wait_for(lock, std::chrono::seconds(10), [&] { return failedFive; });
                    throw StateError(u"ikinci"_s);
                }
            });
        } catch (const StateError &error) {
            message = error.message();
        }
        EXPECT_EQ(message, u"ikinci"_s);
        if (helpers == 0) {
            // In order, nothing runs after the first failure.
            for (int index = 3; index < 8; ++index)
                EXPECT_EQ(log.runs[static_cast<std::size_t>(index)].load(), 0) << "job " << index;
        } else {
            // Shows that job 5 had failed too, so the message above was chosen by index and not by
            // time.
            EXPECT_TRUE(failedFive);
        }
    }
}

} // namespace
} // namespace orvel
