/*
 * Runs one sync through the worker pool and checks that its reports come back on the application's
 * thread. The callbacks are delivered by the event loop, so the test has to pump events itself
 * until the outcome arrives. They write to plain locals without a lock, which relies on that same
 * delivery.
 */
#include "synced_device.h"

#include "core/utils/worker_pool.h"
#include "sync/coordinator/background_sync_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

using BackgroundSyncRunTest = SyncedDeviceTest;

TEST_F(BackgroundSyncRunTest, RunsOffTheUiThreadAndReportsProgressAndTheOutcomeOnIt)
{
    int argc = 1;
    char name[] = "orvel_sync_tests";
    char *argv[] = {name};
    // Supplies the event loop and the thread the callbacks are compared with. The argument
    // variables have to outlive it, as Qt keeps references to them.
    QCoreApplication application(argc, argv);
    WorkerPool workers;
    QObject context;
    device.addTask(u"Arka planda"_s);

    std::vector<SyncRunPhase> phases;
    bool progressOffUiThread = false;
    std::optional<SyncRunResult> result;
    bool done = false;
    startBackgroundSyncRun(workers, *device.coordinator, &context,
                           {.progress =
                                [&](const SyncRunProgress &progress) {
                                    // The flag is only ever added to, so one call on a wrong
                                    // thread is remembered to the end.
                                    progressOffUiThread |= QThread::currentThread() != application.thread();
                                    phases.push_back(progress.phase);
                                },
                            .done =
                                [&](std::optional<SyncRunResult> outcome, std::exception_ptr failure) {
                                    EXPECT_EQ(QThread::currentThread(), application.thread());
                                    EXPECT_FALSE(failure);
                                    result = outcome;
                                    done = true;
                                }});
    EXPECT_FALSE(done); // never within the call
    QElapsedTimer waited;
    waited.start();
    // The 20 second limit turns an outcome that never comes into a failure instead of a hang.
    while (!done && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more round picks up reports still queued behind the outcome, which would then show in
    // the list of phases.
    QCoreApplication::processEvents();

    ASSERT_TRUE(done);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pushed, 1);
    EXPECT_FALSE(progressOffUiThread);
    // Order and repeats both count: pulling and pushing are each reported twice.
    EXPECT_EQ(phases, (std::vector<SyncRunPhase>{SyncRunPhase::preparing, SyncRunPhase::pulling, SyncRunPhase::pulling,
                                                 SyncRunPhase::pushing, SyncRunPhase::pushing,
                                                 SyncRunPhase::finalizing}));
}

} // namespace
} // namespace orvel::testing
