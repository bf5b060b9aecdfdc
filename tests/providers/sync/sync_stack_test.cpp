/*
 * Runs a SyncStack over a test database bound to account-1 and checks when syncOnce refuses to
 * start. One test stores sessions whose device or account does not match the installation; the
 * other takes the pause used by a restore, waits for it to join and releases it.
 */
#include "core/platform/in_memory_secure_storage.h"
#include "providers/provider_database.h"
#include "providers/sync/coordinator_transition_sync_pause.h"
#include "providers/sync/sync_stack.h"
#include "providers/store_providers.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "sync/failures/sync_exceptions.h"

#include <thread>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

struct SyncStackTest : ::testing::Test {
    ProviderDatabase database;
    InMemorySecureStorage keyring;
    std::shared_ptr<EditorTransitionCoordinator> editors = std::make_shared<EditorTransitionCoordinator>();
    std::shared_ptr<SyncRepository> outbox = database.container.read(syncRepositoryProvider);

    SyncStackTest() { database.files.bindAccount(u"account-1"_s); }

    // A session that needs no refresh, of the given device and account.
    void storeSession(const QString &deviceId, const QString &accountId)
    {
        // The access token is good for another hour and the refresh token for a day beyond that,
        // so a refusal cannot come from an expired session.
        PlatformSecureSyncValueStore values(keyring);
        const Instant later = Instant::now().toUtc().addSeconds(3600);
        SecureSyncSessionStore(values).write(
            SyncTokens{accountId, deviceId, u"access"_s, later, u"refresh"_s, later.addSeconds(86400)});
    }
};

TEST_F(SyncStackTest, RunsOnlyForTheSessionOfTheBoundDeviceAndAccount)
{
    SyncStack stack(database.files.database(), *outbox, editors, keyring);
    const QString device = outbox->deviceId();
    // Each pair is wrong in exactly one part, so both the device and the account have to be
    // compared.
    for (const auto &[deviceId, accountId] : {std::pair{u"another-device"_s, u"account-1"_s},
                                              std::pair{device, u"another-account"_s}}) {
        SCOPED_TRACE(deviceId.toStdString() + " " + accountId.toStdString());
        storeSession(deviceId, accountId);
        EXPECT_THROW(stack.coordinator().syncOnce(), SyncSessionIdentityException);
    }
}

TEST_F(SyncStackTest, ARestoresPauseHoldsEverySyncRunUntilItIsReleased)
{
    SyncStack stack(database.files.database(), *outbox, editors, keyring);
    WorkerPool workers;
    const std::shared_ptr<TransitionSyncPause> pause = CoordinatorTransitionSyncPause::starter(workers)();
    // paused is asked of the class and not of this stack: the pause holds for the whole process
    // and must be released before other tests sync.
    EXPECT_TRUE(AuthenticatedSyncCoordinator::paused());
    EXPECT_THROW(stack.coordinator().syncOnce(), SyncRunPausedException);
    UiFuture<void> joined = pause->joined();
    // settle delivers finished work to this thread and the sleep gives the worker time. The sleeps
    // add up to at most 200 × 10 ms, about 2 s.
    for (int i = 0; i < 200 && !joined.isDone(); ++i) {
        settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(joined.isDone());
    pause->release();
    EXPECT_FALSE(AuthenticatedSyncCoordinator::paused());
}

} // namespace
} // namespace orvel::testing
