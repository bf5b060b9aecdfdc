/*
 * Tests who may start a sync run and when, using a real device object against a test server.
 * Stalled pulls hold a run inside the engine, so that a pause, a queued run or a dispose can be
 * set against it at a known point. The usual order is to stall, start a run in the background,
 * wait for its pull to arrive, act, and then let the server answer. The pause is static and thus
 * shared by the process, so each test that takes one also releases it.
 */
#include "synced_device.h"

#include <future>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::testing {
namespace {

class CoordinatorTest : public SyncedDeviceTest {
protected:
    // Polls up to 500 times with 10 ms between, about 5 seconds. FAIL returns only from this
    // helper, so the calling test carries on after the failure is recorded.
    void waitForRequest(const std::string &path)
    {
        for (int i = 0; i < 500; ++i) {
            for (const RecordedRequest &request : server.requests())
                if (request.path == path)
                    return;
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << "no request to " << path;
    }
    // Holds every run in its pull until the test lets the server answer.
    void stallPulls() { server.script("GET", "/v1/sync/pull", {.stall = 30s, .times = -1, .passThrough = true}); }
    std::future<SyncRunResult> syncInBackground()
    {
        // The async policy gives the run its own thread; a deferred one would not start before
        // get(). The returned future also blocks in its destructor until the run ends, so stalls
        // have to be released before it goes out of scope.
        return std::async(std::launch::async, [this] { return device.sync(); });
    }
};

// Takes the result out of the future, so it works once per run. A run that succeeds and one that
// fails with another exception both give false.
template <class Failure>
bool failsWith(std::future<SyncRunResult> &run)
{
    try {
        run.get();
    } catch (const Failure &) {
        return true;
    } catch (...) {
    }
    return false;
}

TEST_F(CoordinatorTest, APausedNamespaceRefusesAtOnceAndAdmitsAgainAfterRelease)
{
    const std::shared_ptr<SyncRunPause> pause = AuthenticatedSyncCoordinator::pauseNamespace();
    EXPECT_TRUE(AuthenticatedSyncCoordinator::paused());
    EXPECT_THROW(device.sync(), SyncRunPausedException);
    EXPECT_EQ(syncRequests(), 0);

    // The second release must do nothing, neither throw nor upset the paused state.
    pause->release();
    pause->release();
    EXPECT_FALSE(AuthenticatedSyncCoordinator::paused());
    EXPECT_NO_THROW(device.sync());
    EXPECT_GT(syncRequests(), 0);
}

TEST_F(CoordinatorTest, ARunQueuedBehindARunningSyncIsRefusedAfterAPauseEvenOnceReleased)
{
    stallPulls();
    std::future<SyncRunResult> running = syncInBackground();
    waitForRequest("/v1/sync/pull");
    std::future<SyncRunResult> queued = syncInBackground();
    std::this_thread::sleep_for(200ms); // the second run has passed its first check and waits for the lock

    // The pause is already over when the queued run gets the lock. It must still be refused, so
    // looking only at whether a pause is in force at that moment would not be enough.
    const std::shared_ptr<SyncRunPause> pause = AuthenticatedSyncCoordinator::pauseNamespace();
    pause->release();
    EXPECT_FALSE(pause->isJoined());
    // Scripts go first, so that a later pull is not stalled again once the held one is let go.
    server.clearScripts();
    server.releaseStalls();

    // The running sync is not interrupted in the middle of the engine.
    EXPECT_NO_THROW(running.get());
    EXPECT_TRUE(failsWith<SyncRunPausedException>(queued));
    EXPECT_EQ(pause->joined().wait_for(5s), std::future_status::ready);
    EXPECT_NO_THROW(device.sync());
}

TEST_F(CoordinatorTest, JoinedWaitsForTheRunningSyncToLeave)
{
    stallPulls();
    std::future<SyncRunResult> running = syncInBackground();
    waitForRequest("/v1/sync/pull");
    const std::shared_ptr<SyncRunPause> pause = AuthenticatedSyncCoordinator::pauseNamespace();
    // Still pending after 300 ms, since the run is held in its pull and a pause does not cut it
    // short.
    EXPECT_EQ(pause->joined().wait_for(300ms), std::future_status::timeout);
    server.clearScripts();
    server.releaseStalls();
    EXPECT_EQ(pause->joined().wait_for(5s), std::future_status::ready);
    running.wait();
    pause->release();
}

// Uses no fixture, so there is no device and no run for the pause to wait for.
TEST(CoordinatorWithoutRunners, JoinedOfAPauseIsReadyAtOnce)
{
    const std::shared_ptr<SyncRunPause> pause = AuthenticatedSyncCoordinator::pauseNamespace();
    EXPECT_TRUE(pause->isJoined());
    pause->release();
}

TEST_F(CoordinatorTest, ARefusedTokenLeadsToExactlyOneForcedRefreshAndOneMoreRun)
{
    struct Case {
        int refusals;
        bool succeeds;
    };
    // With one 401 the first run fails, the token is refreshed and the second run succeeds. With
    // two, the second run is refused as well and the error reaches the caller without another
    // refresh.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.refusals);
        // The server's counter keeps growing across both cases, so only the difference is
        // compared.
        const int refreshesBefore = server.store().refreshesCarriedOut();
        server.script("GET", "/v1/sync/pull", {.status = 401, .body = "{}", .times = c.refusals});
        if (c.succeeds)
            EXPECT_NO_THROW(device.sync());
        else
            EXPECT_THROW(device.sync(), SyncUnauthorizedException);
        EXPECT_EQ(server.store().refreshesCarriedOut() - refreshesBefore, 1);
        server.clearScripts();
    }
}

TEST_F(CoordinatorTest, RefusesBeforeTheEngineWhenItMayNotRunOrTheSessionIsAnotherOwners)
{
    device.editorsIdle = false;
    EXPECT_THROW(device.sync(), SyncRunPausedException);
    device.editorsIdle = true;

    // The local database now belongs to another account than the session, and the run must stop
    // there.
    device.db.execute(u"UPDATE sync_metadata SET account_id = 'another-account'"_s);
    EXPECT_THROW(device.sync(), SyncSessionIdentityException);
    // Covers both refusals above: neither sent a sync request.
    EXPECT_EQ(syncRequests(), 0);
}

TEST_F(CoordinatorTest, DisposeWaitsForTheRunningSyncAndRefusesLaterRuns)
{
    stallPulls();
    std::future<SyncRunResult> running = syncInBackground();
    waitForRequest("/v1/sync/pull");
    // dispose() blocks until the run has left, so it needs its own thread while this one releases
    // the stalls.
    std::future<void> disposed = std::async(std::launch::async, [this] { device.coordinator->dispose(); });
    EXPECT_EQ(disposed.wait_for(300ms), std::future_status::timeout);
    server.clearScripts();
    server.releaseStalls();
    EXPECT_EQ(disposed.wait_for(5s), std::future_status::ready);
    EXPECT_NO_THROW(running.get());
    EXPECT_THROW(device.sync(), SyncRunPausedException);
}

} // namespace
} // namespace orvel::testing
