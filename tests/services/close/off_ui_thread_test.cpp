/*
 * Checks that runOffUiThread runs its job on another thread and answers later on the calling one,
 * with a null exception_ptr on success or the job's own exception on failure.
 */
#include "services/close/off_ui_thread.h"

#include "core/errors/errors.h"
#include "services/close/process_events_until.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(RunOffUiThread, RunsTheJobElsewhereAndAnswersOnTheUiThread)
{
    struct Case {
        const char *name;
        bool throws;
    };
    for (const Case c : {Case{"returns", false}, Case{"throws", true}}) {
        SCOPED_TRACE(c.name);
        // Written on the job's thread and read on this one, hence atomic; the answer's variables
        // are plain because the answer is expected on this thread.
        std::atomic<QThread *> jobThread = nullptr;
        QThread *answerThread = nullptr;
        std::exception_ptr outcome;
        int answers = 0;
        runOffUiThread(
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
        // One more round of events gives a second answer the chance to arrive before the count is
        // checked.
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

} // namespace
} // namespace orvel
