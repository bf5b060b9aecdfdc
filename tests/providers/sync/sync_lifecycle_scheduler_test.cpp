/*
 * Drives SyncLifecycleScheduler with a real account controller against the fixture's server, while
 * clock, timers, connectivity, lifecycle and randomness are in the test's hands. startScheduler
 * hands these over as collaborators, the first connectivity answer arms the wake timer, and
 * fireWake advances the clock and runs the armed callback. Tests then read the next armed delay,
 * the pull requests and the recorded invalidations. The last test leaves out the timer and clock
 * replacements and waits in real time for a task to travel between two installations.
 */
#include "services/sync_account/sync_account_fixture.h"

#include "providers/shell/sync_interval_controller.h"
#include "providers/sync/sync_lifecycle_scheduler.h"

#include "data/repositories/sqlite_task_repository.h"

#include <QElapsedTimer>
#include <QSet>
#include <array>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

// The scheduler's timers, fired by the test instead of by time.
struct ManualTimers {
    // Holds one pending shot: a new start replaces the delay and the callback of the one before.
    // cancel clears only the delay, so a test has to look at armed before it calls fire.
    struct Timer final : SyncWakeTimer {
        ManualTimers *owner;
        std::optional<std::chrono::milliseconds> armed;
        std::function<void()> fire;
        explicit Timer(ManualTimers *owner) : owner(owner) {}
        void start(std::chrono::milliseconds delay, std::function<void()> onFire) override
        {
            armed = delay;
            fire = std::move(onFire);
            ++owner->starts;
        }
        void cancel() override { armed.reset(); }
        bool isActive() const override { return armed.has_value(); }
    };
    std::vector<Timer *> timers; // the wake timer first, then the restore timer
    int starts = 0;

    // The caller owns each timer and the vector keeps only bare pointers, so wake and restore are
    // valid only while the scheduler holds its timers. The lambda captures this, which means the
    // ManualTimers object must stay in place and outlive the factory.
    SyncWakeTimerFactory factory()
    {
        return [this] {
            auto timer = std::make_unique<Timer>(this);
            timers.push_back(timer.get());
            return std::unique_ptr<SyncWakeTimer>(std::move(timer));
        };
    }
    // The index is the order in which the scheduler asks for its timers. at throws if a test comes
    // here before startScheduler.
    Timer &wake() { return *timers.at(0); }
    Timer &restore() { return *timers.at(1); }
};

// Connectivity as the test says it.
struct ScriptedConnectivity final : SyncConnectivityMonitor {
    UiPromise<SyncConnectivityHint> answer;
    HintListener onHint;
    ErrorListener onError;
    // Every check gets the same answer, once the test gives it.
    UiFuture<SyncConnectivityHint> current() override { return answer.future(); }
    // Keeps the listeners so that a test can report a change by calling onHint itself.
    void listen(HintListener hint, ErrorListener error) override
    {
        onHint = std::move(hint);
        onError = std::move(error);
    }
};

class SyncSchedulerTest : public SyncAccountTest {
protected:
    Instant now = Instant::now();
    std::unique_ptr<AccountDevice> device;
    std::shared_ptr<SyncIntervalController> interval;
    ManualTimers timers;
    std::shared_ptr<ScriptedConnectivity> connectivity = std::make_shared<ScriptedConnectivity>();
    ManualAppLifecycleSource lifecycle;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> delays;
    QList<QSet<QString>> invalidated;
    int invalidatedAll = 0;
    // Declared last and therefore destroyed first, while the timers, the lifecycle source and the
    // clock it refers to still exist.
    std::shared_ptr<SyncLifecycleScheduler> scheduler;

    void SetUp() override
    {
        registerAccount(u"ayse@example.test"_s);
        device = std::make_unique<AccountDevice>(server);
        // Device and scheduler read the same now, so a due time saved by the account is measured
        // on the clock that fireWake moves.
        device->clock = [this] { return now; };
        interval = std::make_shared<SyncIntervalController>(device->db.database());
        SyncAccountController &controller = device->start();
        ASSERT_TRUE(device->await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
        // Drops the requests made by the login, so that pulls counts from zero.
        server.clearRequests();
    }
    void TearDown() override
    {
        // Disposed before the stalls are released, so a held answer that comes back now meets a
        // stopped scheduler. The pointer is null in a test that never started one.
        if (scheduler)
            scheduler->dispose();
        server.releaseStalls();
    }

    void startScheduler()
    {
        // random gives 0, which puts each jittered wait at its lower end, such as 500 ms for a
        // wait of 0.5 to 1.5 s. delay only collects its actions, so a time limit runs out when the
        // test calls it and not before.
        scheduler = std::make_shared<SyncLifecycleScheduler>(SyncLifecycleScheduler::Collaborators{
            .account = device->controller,
            .interval = interval,
            .readDiagnostics = [this] { return device->outbox.diagnostics(); },
            .invalidateSyncedViews = [this](const QSet<QString> &types) { invalidated << types; },
            .invalidateAllSyncedViews = [this] { ++invalidatedAll; },
            .connectivity = connectivity,
            .lifecycle = &lifecycle,
            .delay = [this](std::chrono::milliseconds limit, std::function<void()> action) {
                delays.emplace_back(limit, std::move(action));
            },
            .clock = [this] { return now; },
            .random = [](quint64) { return quint64(0); },
            .makeTimer = timers.factory(),
        });
        scheduler->start();
    }
    // Starts online; the first wake is armed.
    void startOnline()
    {
        startScheduler();
        connectivity->answer.complete(SyncConnectivityHint::available);
        // The condition is never true, so this simply processes events for 20 ms.
        processEventsUntil([] { return false; }, 20);
    }
    std::optional<std::chrono::milliseconds> armed() { return timers.wake().armed; }
    // Moves the clock to the wake and fires it; waits until the step is over.
    void fireWake()
    {
        ASSERT_TRUE(armed());
        now = now.addMicroseconds(std::chrono::microseconds(*armed()).count());
        // The callback is copied out because the run may arm the same timer again, which would
        // replace the stored function while it is still executing.
        auto fire = timers.wake().fire;
        // A single-shot timer is no longer active once it fires. Without this, a run that arms
        // nothing would seem to have armed the old delay again.
        timers.wake().armed.reset();
        fire();
        ASSERT_TRUE(processEventsUntil([&] { return !scheduler->running(); }, 30000));
        processEventsUntil([] { return false; }, 20);
    }
    std::size_t pulls() { return requestsTo("GET", "/v1/sync/pull").size(); }
};

TEST_F(SyncSchedulerTest, NothingIsArmedBeforeTheFirstConnectivityAnswer)
{
    startScheduler();
    // The change of preference asks for a wake, but without a connectivity answer the scheduler
    // must not arm one.
    interval->setPreference(SyncIntervalPreference::powerSaver); // asks for a wake
    EXPECT_FALSE(armed());
    connectivity->answer.complete(SyncConnectivityHint::available);
    EXPECT_EQ(armed(), 2000ms) << "the first answer wakes after 2 s; the earlier wake was refused";
    EXPECT_EQ(timers.timers.size(), 2u) << "one wake timer and one restore timer, never more";
}

// The promise is never completed here. Only the collected time limit runs, and it leads to the
// same 2 s wake as an answer of available.
TEST_F(SyncSchedulerTest, AConnectivityCheckThatDoesNotAnswerCountsAsOnline)
{
    startScheduler();
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0].first, 2000ms);
    delays[0].second(); // the two seconds pass
    processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(armed(), 2000ms);
}

TEST_F(SyncSchedulerTest, AChangeEventWinsOverTheLateFirstAnswer)
{
    startScheduler();
    connectivity->onHint(SyncConnectivityHint::unavailable);
    connectivity->answer.complete(SyncConnectivityHint::available);
    EXPECT_FALSE(armed()) << "offline: the late answer is ignored";
    connectivity->onHint(SyncConnectivityHint::available);
    EXPECT_FALSE(armed()) << "back online waits 0.5 to 1.5 s on the restore timer";
    // Half a second plus a random part of 0. Firing this timer then arms the wake with no further
    // delay.
    EXPECT_EQ(timers.restore().armed, 500ms);
    timers.restore().fire();
    EXPECT_EQ(armed(), 0ms);
    connectivity->onHint(SyncConnectivityHint::available);
    EXPECT_EQ(armed(), 0ms) << "a second available changes nothing";
}

TEST_F(SyncSchedulerTest, ARunSyncsThenProbesWhileIdleAndDetachedStopsIt)
{
    startOnline();
    ASSERT_EQ(armed(), 2000ms);
    fireWake();
    EXPECT_EQ(pulls(), 1u) << "the first step checks the server";
    EXPECT_EQ(armed(), 2000ms) << "then local probes at most 2 s apart";
    // The second wake finds no due work, so the count stays at the one pull of the first step.
    fireWake();
    EXPECT_EQ(pulls(), 1u) << "a probe without due work syncs nothing";

    lifecycle.setState(AppLifecycleState::paused);
    EXPECT_TRUE(armed()) << "paused keeps the wake";
    lifecycle.setState(AppLifecycleState::detached);
    EXPECT_FALSE(armed());
    // Detaching dropped the wake, and resuming asks current again. Its promise is already
    // completed with available, so processing events is enough to arm the 1 s wake.
    lifecycle.setState(AppLifecycleState::resumed);
    processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(armed(), 1000ms) << "resumed re-reads connectivity and wakes after 1 s";
}

TEST_F(SyncSchedulerTest, FailedRunsBackOffFromTenSecondsToFiveMinutes)
{
    startOnline();
    // The script stays in force for all seven runs until clearScripts removes it.
    server.script("GET", "/v1/sync/pull", {.status = 503, .body = R"({"detail":{"code":"down","message":"x"}})", .times = -1});
    std::vector<std::chrono::milliseconds> waits;
    for (int i = 0; i < 7; ++i) {
        fireWake();
        ASSERT_TRUE(armed()) << "a failure that recovers by itself keeps the loop going";
        waits.push_back(*armed());
    }
    // The wait doubles from 10 s: 10, 20, 40, 80, 160. The next would be 320 s, which the limit
    // cuts to 300 s, and there it stays.
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{10s, 20s, 40s, 80s, 160s, 300s, 300s}));
    // Seven failed runs with two refreshes each make 14.
    EXPECT_EQ(invalidatedAll, 14) << "each failed run refreshes every view, once from the state and once from the step";

    server.clearScripts();
    fireWake();
    EXPECT_EQ(device->state().phase, SyncAccountPhase::ready);
    EXPECT_LE(*armed(), 2000ms) << "a success resets the backoff";
}

TEST_F(SyncSchedulerTest, AStoredCooldownDecidesTheNextStep)
{
    startOnline();
    ASSERT_EQ(armed(), 2000ms);
    // The server asked to wait until 90 s after the wake; the account shows it.
    device->outbox.saveSyncCooldown(now.addSeconds(92).toUtc());
    // The cooldown was written directly to the outbox; the refresh brings it into the account
    // state, which the next line checks before the wake fires.
    device->await(device->controller->refreshAccount());
    ASSERT_TRUE(device->state().diagnostics.cooldownUntil);
    fireWake();
    EXPECT_EQ(pulls(), 0u);
    EXPECT_EQ(armed(), 90000ms) << "whatever the backoff says";
}

TEST_F(SyncSchedulerTest, WakesDuringARunBecomeOneFollowUp)
{
    startOnline();
    server.script("GET", "/v1/sync/pull", {.stall = 20000ms, .passThrough = true});
    ASSERT_TRUE(armed());
    // The wake is fired by hand because fireWake would wait for the end of the run, while this
    // test needs the run to hang in its stalled pull. The clock still moves by the 2 s that
    // startOnline armed.
    now = now.addSeconds(2);
    auto fire = timers.wake().fire;
    timers.wake().armed.reset();
    fire();
    ASSERT_TRUE(processEventsUntil([&] { return pulls() == 1; }, 10000));
    // Two changes during the run ask for two wakes. After the run a single timer is armed for
    // both, and the pull count is still 1.
    interval->setPreference(SyncIntervalPreference::powerSaver);
    interval->setPreference(SyncIntervalPreference::standard);
    EXPECT_FALSE(armed()) << "no second run and no timer while one runs";
    server.releaseStalls();
    ASSERT_TRUE(processEventsUntil([&] { return !scheduler->running(); }, 30000));
    EXPECT_EQ(pulls(), 1u);
    ASSERT_TRUE(armed());
    EXPECT_LE(*armed(), 500ms) << "the follow-up comes half a second after the successful run";
}

TEST_F(SyncSchedulerTest, ASignedOutDeviceLooksAgainEveryMinute)
{
    // Logging out makes requests of its own, so they are cleared before the scheduler starts and
    // the final check sees only what the wake caused.
    ASSERT_TRUE(device->await(device->controller->logout()));
    server.clearRequests();
    startOnline();
    fireWake();
    EXPECT_EQ(armed(), 60000ms);
    EXPECT_TRUE(server.requests().empty()) << "no refresh without a failure that waits for the network";
}

} // namespace
} // namespace orvel::testing

namespace orvel::testing {
namespace {

// Two installations signed in to one account, each with its own data directory and the real
// scheduler on real timers: a task added on one reaches the other within the poll interval.
TEST_F(SyncAccountTest, ATaskReachesTheOtherInstallationWithinThePollInterval)
{
    registerAccount(u"ayse@example.test"_s);
    struct Installation {
        std::unique_ptr<AccountDevice> device;
        std::shared_ptr<SyncIntervalController> interval;
        std::shared_ptr<ScriptedConnectivity> connectivity = std::make_shared<ScriptedConnectivity>();
        ManualAppLifecycleSource lifecycle;
        QList<QSet<QString>> invalidated;
        std::shared_ptr<SyncLifecycleScheduler> scheduler;
    };
    // The callbacks below capture references to the elements. An array never moves them, so the
    // references hold until the end of the test.
    std::array<Installation, 2> installations;
    for (Installation &i : installations) {
        i.device = std::make_unique<AccountDevice>(server);
        i.interval = std::make_shared<SyncIntervalController>(i.device->db.database());
        i.device->start();
        ASSERT_TRUE(i.device->await(i.device->controller->login(u"ayse@example.test"_s, kAccountPassword)));
        i.scheduler = std::make_shared<SyncLifecycleScheduler>(SyncLifecycleScheduler::Collaborators{
            .account = i.device->controller,
            .interval = i.interval,
            .readDiagnostics = [&i] { return i.device->outbox.diagnostics(); },
            .invalidateSyncedViews = [&i](const QSet<QString> &types) { i.invalidated << types; },
            .invalidateAllSyncedViews = [] {},
            .connectivity = i.connectivity,
            .lifecycle = &i.lifecycle,
        });
        i.scheduler->start();
        i.connectivity->answer.complete(SyncConnectivityHint::available);
    }
    Installation &writer = installations[0];
    Installation &reader = installations[1];
    // Both have checked the server once.
    ASSERT_TRUE(processEventsUntil([&] { return writer.device->state().lastSyncedAt && reader.device->state().lastSyncedAt; },
                                   15000));

    // Timing starts only after both first checks, so the reader has to get the task through a
    // later poll and not through its starting sync.
    QElapsedTimer elapsed;
    elapsed.start();
    SqliteTaskRepository(writer.device->db.database())
        .create(Task(TaskFields{.title = u"Haftalık plan"_s, .createdAt = Instant::now(), .updatedAt = Instant::now()}));
    const auto arrived = [&] {
        return reader.device->db.count(u"SELECT COUNT(*) FROM tasks WHERE title = 'Haftalık plan'"_s) == 1;
    };
    // The writer pushes once the change has been quiet for 8 s; the reader's idle poll comes
    // within 30 s plus up to 20 s of jitter after its last run.
    ASSERT_TRUE(processEventsUntil(arrived, 70000)) << "not there after " << elapsed.elapsed() << " ms";
    // The longest expected path is 8 + 30 + 20 = 58 s, which leaves 4 s for the transfers. The
    // wait above allows 70 s, so a late arrival fails here with its measured time.
    EXPECT_LE(elapsed.elapsed(), 62000);
    // The row can be visible in the reader's database before the view callback has run, hence a
    // short wait of its own.
    ASSERT_TRUE(processEventsUntil([&] { return !reader.invalidated.isEmpty(); }, 2000));
    EXPECT_TRUE(reader.invalidated.back().contains(u"tasks"_s)) << "the reader refreshes the task views";
    for (Installation &i : installations)
        i.scheduler->dispose();
}

} // namespace
} // namespace orvel::testing
