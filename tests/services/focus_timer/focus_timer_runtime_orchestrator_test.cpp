/*
 * Tests how the orchestrator turns lifecycle changes into timer actions and keeps at most one
 * ticker alive. The fake factory records the tickers it hands out, so a test can fire a callback
 * by hand even after its ticker was cancelled. The fixture's hooks call back into the
 * orchestrator, as a pause or a resume would, which makes the tests cover re-entrant calls too.
 * Time does not pass here by itself: a tick happens when a test calls onTick, and a lifecycle
 * change when it calls setState.
 */
#include "services/focus_timer/focus_timer_runtime_orchestrator.h"

#include "core/errors/errors.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

// Tickers that tick only when the test says so; every ticker ever made stays inspectable.
class FakeTickers {
public:
    // Cancelling sets a flag and leaves onTick callable, which is what lets tests deliver a tick
    // that comes too late. The flag is atomic because live() may read it while another thread
    // cancels.
    struct Ticker {
        std::chrono::milliseconds period;
        std::function<void()> onTick;
        std::atomic<bool> cancelled = false;
    };

    FocusTimerTickerFactory factory()
    {
        return [this](std::chrono::milliseconds period, std::function<void()> onTick) {
            // Runs before the mutex is taken and before a ticker exists, so the hook can stop or
            // dispose the orchestrator in the middle of its own startTicker call.
            if (whileCreating)
                whileCreating();
            // Throws before anything is recorded, so a failed attempt does not show up in made().
            if (failure)
                throw StateError(*failure);
            const std::lock_guard lock(_mutex);
            auto ticker = std::make_shared<Ticker>();
            ticker->period = period;
            ticker->onTick = std::move(onTick);
            _made.push_back(ticker);
            return std::unique_ptr<FocusTimerTickerHandle>(std::make_unique<Handle>(ticker));
        };
    }

    std::vector<std::shared_ptr<Ticker>> made() const
    {
        // Returns a copy taken under the lock; live() then walks that copy without holding the
        // mutex.
        const std::lock_guard lock(_mutex);
        return _made;
    }
    int live() const
    {
        int count = 0;
        for (const auto &ticker : made())
            count += ticker->cancelled ? 0 : 1;
        return count;
    }

    std::optional<QString> failure;
    std::function<void()> whileCreating;

private:
    // Has no cancelling destructor: dropping a handle without calling cancel() leaves its ticker
    // counted in live(). A count of zero therefore shows that cancel() was really called.
    class Handle final : public FocusTimerTickerHandle {
    public:
        explicit Handle(std::shared_ptr<Ticker> ticker) : _ticker(std::move(ticker)) {}
        void cancel() override { _ticker->cancelled = true; }

    private:
        std::shared_ptr<Ticker> _ticker;
    };

    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<Ticker>> _made;
};

// A lifecycle source the test moves by hand and asks whether anybody still listens.
using ObservedLifecycle = ManualAppLifecycleSource;

class FocusTimerRuntimeOrchestratorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_directory.isValid()); }

    // The hooks do what the controller does: stop the ticker on a pause, start it on a resume,
    // and read the orchestrator during a tick; none of that may deadlock.
    std::unique_ptr<FocusTimerRuntimeOrchestrator> makeOrchestrator()
    {
        // The hooks reach the orchestrator through _orchestrator, which is set after the
        // constructor returns, so the action and tick hooks must not fire during construction.
        // Each call redirects the pointer to the newest orchestrator, so a test should work with
        // one at a time.
        auto orchestrator = std::make_unique<FocusTimerRuntimeOrchestrator>(
            _lifecycle, _tickers.factory(),
            FocusTimerRuntimeOrchestrator::Hooks{
                .isRunning = [this] { return _running; },
                .isStarting = [this] { return _starting; },
                .onLifecycleAction =
                    [this](FocusTimerLifecycleAction action) {
                        _actions.push_back(action);
                        if (action == FocusTimerLifecycleAction::pauseAndCheckpoint)
                            _orchestrator->stopTicker();
                        if (action == FocusTimerLifecycleAction::resumeAndCheckpoint)
                            _orchestrator->startTicker();
                    },
                .onTick =
                    [this] {
                        ++_ticks;
                        _tickingDuringTick = _orchestrator->isTicking();
                    },
            },
            _diagnostics);
        _orchestrator = orchestrator.get();
        return orchestrator;
    }

    QString log() const
    {
        // A log that cannot be opened reads as empty text, so a missing entry shows up as a failed
        // comparison and not as a file error.
        QFile file(_directory.filePath(u"diagnostics/orvel-errors.log"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir _directory;
    LocalDiagnostics _diagnostics{[this] { return _directory.path(); }};
    ObservedLifecycle _lifecycle{AppLifecycleState::resumed};
    FakeTickers _tickers;
    bool _running = false;
    bool _starting = false;
    std::vector<FocusTimerLifecycleAction> _actions;
    int _ticks = 0;
    bool _tickingDuringTick = false;
    // Not owned; the test holds the unique_ptr from makeOrchestrator. It is not reset when that
    // orchestrator is destroyed.
    FocusTimerRuntimeOrchestrator *_orchestrator = nullptr;
};

TEST_F(FocusTimerRuntimeOrchestratorTest, MapsEachLifecycleStateToOneAction)
{
    using State = AppLifecycleState;
    using Action = FocusTimerLifecycleAction;
    struct Case {
        const char *name;
        State state;
        bool running;
        bool starting;
        Action action;
    };
    // Detaching pauses even when idle, while resuming needs a running or starting timer to lead to
    // an action. The other states give none, even when both flags are set.
    const Case cases[] = {
        {"detached while running", State::detached, true, false, Action::pauseAndCheckpoint},
        {"detached while idle", State::detached, false, false, Action::pauseAndCheckpoint},
        {"resumed while running", State::resumed, true, false, Action::resumeAndCheckpoint},
        {"resumed while starting", State::resumed, false, true, Action::resumeAndCheckpoint},
        {"resumed while idle", State::resumed, false, false, Action::none},
        {"inactive while running", State::inactive, true, false, Action::none},
        {"hidden while running", State::hidden, true, true, Action::none},
        {"paused while running", State::paused, true, false, Action::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row and destroyed at the end of it, so earlier orchestrators do not
        // add actions. The lifecycle source is shared and keeps its last state: the second row
        // sets detached on a source that is already detached and still expects a call.
        const auto orchestrator = makeOrchestrator();
        _running = c.running;
        _starting = c.starting;
        _actions.clear();
        _lifecycle.setState(c.state);
        // Expects exactly one entry, also for none: the hook is called with none and not skipped.
        EXPECT_EQ(_actions, std::vector<Action>{c.action});
    }
}

TEST_F(FocusTimerRuntimeOrchestratorTest, DetachedStopsTheTickerAndRefusesANewOneUntilResumed)
{
    const auto orchestrator = makeOrchestrator();
    _running = true;
    ASSERT_TRUE(orchestrator->startTicker());

    _lifecycle.setState(AppLifecycleState::detached);
    // Nobody called stopTicker directly; the pause action did so from inside the lifecycle
    // callback.
    EXPECT_FALSE(orchestrator->isTicking());
    EXPECT_EQ(_tickers.live(), 0);
    EXPECT_FALSE(orchestrator->startTicker());
    // The count stays at one, so the refused start never reached the factory.
    EXPECT_EQ(_tickers.made().size(), 1u);

    // Resuming restarts the ticker through the hook, which depends on _running still being true.
    _lifecycle.setState(AppLifecycleState::resumed);
    EXPECT_TRUE(orchestrator->isTicking());
    EXPECT_EQ(_tickers.live(), 1);
}

TEST_F(FocusTimerRuntimeOrchestratorTest, StartsDetachedWhenTheSourceIsDetachedAndResumedWhenItKnowsNothing)
{
    struct Case {
        const char *name;
        std::optional<AppLifecycleState> current;
        bool ticks;
    };
    const Case cases[] = {
        {"detached", AppLifecycleState::detached, false},
        {"not known yet", std::nullopt, true},
        {"hidden", AppLifecycleState::hidden, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObservedLifecycle lifecycle(c.current);
        // Passes empty hooks, so constructing and starting must work without calling any of them.
        // Of these starting states, detached alone blocks the ticker; an unknown state counts as
        // allowed.
        FocusTimerRuntimeOrchestrator orchestrator(lifecycle, _tickers.factory(), {}, _diagnostics);
        EXPECT_EQ(orchestrator.startTicker(), c.ticks);
        EXPECT_EQ(orchestrator.isTicking(), c.ticks);
    }
}

TEST_F(FocusTimerRuntimeOrchestratorTest, LateTicksOfAReplacedOrStoppedTickerDoNothing)
{
    const auto orchestrator = makeOrchestrator();
    ASSERT_TRUE(orchestrator->startTicker());
    // Starting again while ticking replaces the ticker: it makes a second one and cancels the
    // first.
    ASSERT_TRUE(orchestrator->startTicker());
    const auto made = _tickers.made();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->period, 1000ms);
    EXPECT_TRUE(made[0]->cancelled);
    EXPECT_FALSE(made[1]->cancelled);

    // Fires the replaced ticker although it is cancelled, like a tick that was already queued. The
    // orchestrator has to recognise it as old, since the fake does not hold it back.
    made[0]->onTick();
    EXPECT_EQ(_ticks, 0);
    made[1]->onTick();
    EXPECT_EQ(_ticks, 1);
    EXPECT_TRUE(_tickingDuringTick);

    orchestrator->stopTicker();
    EXPECT_TRUE(made[1]->cancelled);
    EXPECT_FALSE(orchestrator->isTicking());
    // The same check after a plain stop, where no newer ticker has taken over: the count stays at
    // 1.
    made[1]->onTick();
    EXPECT_EQ(_ticks, 1);
}

TEST_F(FocusTimerRuntimeOrchestratorTest, AStartRacedWhileTheTickerIsCreatedCancelsTheNewTicker)
{
    struct Case {
        const char *name;
        std::function<void()> race;
    };
    // The race runs inside the factory, when there is no handle to cancel yet. startTicker must
    // therefore notice after the factory returns that it was stopped or disposed, cancel the new
    // ticker and return false.
    const Case cases[] = {
        {"stopped meanwhile", [this] { _orchestrator->stopTicker(); }},
        {"disposed meanwhile", [this] { _orchestrator->dispose(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto orchestrator = makeOrchestrator();
        _tickers.whileCreating = c.race;
        EXPECT_FALSE(orchestrator->startTicker());
        _tickers.whileCreating = nullptr;
        EXPECT_FALSE(orchestrator->isTicking());
        EXPECT_EQ(_tickers.live(), 0);
        // The ticker was made and recorded before the start was given up, so its callback can
        // still be fired and must do nothing.
        _tickers.made().back()->onTick();
        EXPECT_EQ(_ticks, 0);
    }
}

TEST_F(FocusTimerRuntimeOrchestratorTest, AThrowingTickerFactoryIsLoggedAndGivesFalse)
{
    const auto orchestrator = makeOrchestrator();
    _tickers.failure = u"no event loop"_s;
    EXPECT_FALSE(orchestrator->startTicker());
    EXPECT_FALSE(orchestrator->isTicking());
    // Checks both the operation name and the message; the "Bad state: " prefix is not part of the
    // text given to the factory.
    EXPECT_TRUE(log().contains(u"] timer-ticker-start\nBad state: no event loop\n"_s)) << log().toStdString();

    // A failed start must not block later ones: once the factory works again, the same
    // orchestrator starts normally.
    _tickers.failure.reset();
    EXPECT_TRUE(orchestrator->startTicker());
}

TEST_F(FocusTimerRuntimeOrchestratorTest, AfterDisposeNothingListensTicksOrStarts)
{
    auto orchestrator = makeOrchestrator();
    _running = true;
    ASSERT_EQ(_lifecycle.observerCount(), 1u);
    ASSERT_TRUE(orchestrator->startTicker());
    // Holds its own reference, so the callback can still be fired after the orchestrator has let
    // go of the ticker.
    const auto ticker = _tickers.made().back();

    orchestrator->dispose();
    EXPECT_EQ(_lifecycle.observerCount(), 0u);
    EXPECT_TRUE(ticker->cancelled);
    ticker->onTick();
    // Calls the observer method directly, since the source no longer would. This stands for a
    // notification already under way when dispose ran.
    orchestrator->didChangeAppLifecycleState(AppLifecycleState::detached);
    EXPECT_FALSE(orchestrator->startTicker());
    // Disposing twice, destroying a disposed orchestrator and then changing the state must all
    // pass without an action.
    orchestrator->dispose();
    orchestrator.reset();
    _lifecycle.setState(AppLifecycleState::resumed);

    EXPECT_EQ(_ticks, 0);
    EXPECT_TRUE(_actions.empty());
    EXPECT_EQ(_tickers.made().size(), 1u);
}

TEST_F(FocusTimerRuntimeOrchestratorTest, ConcurrentStartsAndStopsLeaveAtMostOneLiveTicker)
{
    const auto orchestrator = makeOrchestrator();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&orchestrator, t] {
            // Every third round stops and the others start, shifted by the thread number, so
            // starts and stops overlap between threads. Thread 0 stops at rounds 0, 3, 6 and so
            // on, thread 1 at 2, 5, 8.
            for (int i = 0; i < 500; ++i) {
                if ((i + t) % 3 == 0)
                    orchestrator->stopTicker();
                else
                    orchestrator->startTicker();
            }
        });
    for (std::thread &thread : threads)
        thread.join();

    // Compared after all threads have joined, when the state is settled. A ticker that lost a race
    // without being cancelled would remain in the fake's list and push the count above what
    // isTicking() allows.
    EXPECT_EQ(_tickers.live(), orchestrator->isTicking() ? 1 : 0);
    orchestrator->stopTicker();
    EXPECT_EQ(_tickers.live(), 0);
}

} // namespace
} // namespace orvel
