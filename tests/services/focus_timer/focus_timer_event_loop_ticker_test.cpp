#include "services/focus_timer/focus_timer_runtime_orchestrator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace orvel {
namespace {

// Runs the event loop until `done` holds or two seconds have passed.
bool processEventsUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void processEventsFor(std::chrono::milliseconds duration)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Counts ticks and notes one that arrives on another thread than the test's.
struct TickCounter {
    QThread *const home = QThread::currentThread();
    std::atomic<int> ticks = 0;
    std::atomic<bool> offThread = false;

    std::function<void()> onTick()
    {
        return [this] {
            if (QThread::currentThread() != home)
                offThread = true;
            ++ticks;
        };
    }
};

TEST(FocusTimerEventLoopTicker, TicksOnItsThreadAndNeverAfterCancel)
{
    struct Case {
        const char *name;
        bool startElsewhere;
        bool cancelElsewhere;
    };
    const Case cases[] = {
        {"started and cancelled here", false, false},
        {"started on another thread", true, false},
        {"cancelled on another thread", false, true},
    };
    const FocusTimerTickerFactory factory = eventLoopTickerFactory();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TickCounter counter;
        std::unique_ptr<FocusTimerTickerHandle> ticker;
        if (c.startElsewhere)
            std::thread([&] { ticker = factory(10ms, counter.onTick()); }).join();
        else
            ticker = factory(10ms, counter.onTick());

        ASSERT_TRUE(processEventsUntil([&] { return counter.ticks >= 3; }));
        // Let the timer fall due again, so a tick is pending when the handle is cancelled.
        QThread::msleep(30);
        if (c.cancelElsewhere)
            std::thread([&] { ticker->cancel(); }).join();
        else
            ticker->cancel();
        const int ticks = counter.ticks;
        processEventsFor(60ms);
        EXPECT_EQ(counter.ticks, ticks);
        EXPECT_FALSE(counter.offThread);
    }
}

TEST(FocusTimerEventLoopTicker, ATickAlreadyDueWhenCancelledFromAnotherThreadDoesNothing)
{
    // Two tickers fall due in the same pass of the event loop; the first to tick cancels the
    // other from another thread, whose timer then still fires in that pass.
    const FocusTimerTickerFactory factory = eventLoopTickerFactory();
    std::unique_ptr<FocusTimerTickerHandle> tickers[2];
    int ticks[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        tickers[i] = factory(10ms, [&, i] {
            if (ticks[0] + ticks[1] == 0)
                std::thread([&] { tickers[1 - i]->cancel(); }).join();
            ++ticks[i];
        });
    QThread::msleep(30);
    processEventsFor(60ms);
    EXPECT_TRUE((ticks[0] > 0) != (ticks[1] > 0)) << ticks[0] << " " << ticks[1];
    for (auto &ticker : tickers)
        ticker->cancel();
}

TEST(FocusTimerEventLoopTicker, ACancelInsideItsOwnTickEndsIt)
{
    const FocusTimerTickerFactory factory = eventLoopTickerFactory();
    int ticks = 0;
    std::unique_ptr<FocusTimerTickerHandle> ticker;
    ticker = factory(10ms, [&] {
        ++ticks;
        ticker->cancel();
    });
    ASSERT_TRUE(processEventsUntil([&] { return ticks > 0; }));
    processEventsFor(60ms);
    EXPECT_EQ(ticks, 1);
}

} // namespace
} // namespace orvel
