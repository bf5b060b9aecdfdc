#pragma once

#include "core/utils/fifo_mutex.h"
#include "sync/engine/sync_engine.h"
#include "sync/coordinator/sync_run_pause.h"
#include "sync/transport/sync_wire_records.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace orvel {

class SyncSessionManager;

// The only way a sync run starts. It obtains a valid session, checks that it belongs to the
// account and device the local database is bound to, runs the engine with it, and when the
// server refuses the token during the run forces one refresh and runs once more. Runs of one
// coordinator are serialised by its own first-come-first-served lock; pauses and generations
// are shared by every coordinator of the session namespace in the process. Blocks: syncOnce
// runs off the UI thread.
class AuthenticatedSyncCoordinator {
public:
    static inline const QString kSessionNamespace = QStringLiteral("orvel.sync.session.v1");

    using CanRun = std::function<bool()>;
    // Throws (SyncSessionIdentityException) when the tokens belong to another account or device.
    using VerifySession = std::function<void(const SyncTokens &)>;

    AuthenticatedSyncCoordinator(SyncSessionManager &sessions, SyncEngine &engine, CanRun canRun,
                                 VerifySession verifySession);
    // Disposes first.
    ~AuthenticatedSyncCoordinator();
    AuthenticatedSyncCoordinator(const AuthenticatedSyncCoordinator &) = delete;
    AuthenticatedSyncCoordinator &operator=(const AuthenticatedSyncCoordinator &) = delete;

    // SyncRunPausedException when not admitted, before the lock is asked for or at a later check.
    SyncRunResult syncOnce(const SyncEngine::ProgressCallback &progress = {});
    // Returns after the running sync, if any, has ended; later runs are refused.
    void dispose();

    static std::shared_ptr<SyncRunPause> pauseNamespace();
    static bool paused();

private:
    void _checkAdmission(qint64 generation) const;
    SyncRunResult _runLocked(qint64 generation, const SyncEngine::ProgressCallback &progress);

    SyncSessionManager &_sessions;
    SyncEngine &_engine;
    CanRun _canRun;
    VerifySession _verifySession;
    // Shared with the pause joiners, which may outlive a disposed coordinator's wait.
    std::shared_ptr<FifoMutex> _lock = std::make_shared<FifoMutex>();
    std::atomic<bool> _disposed = false;
    std::atomic<bool> _registered = false;
};

} // namespace orvel
