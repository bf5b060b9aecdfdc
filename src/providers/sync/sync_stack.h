#pragma once

#include "core/platform/secure_storage.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/coordinator/authenticated_sync_coordinator.h"
#include "sync/session/secure_sync_session_store.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/orvel_sync_transport.h"

#include <atomic>
#include <memory>

namespace orvel {

class AppDatabase;
class EditorTransitionCoordinator;
class SyncRepository;

// The sync stack of one account provider, built in the fixed order and with the fixed settings
// of the program: the transport, the secure session store and its manager, the apply store,
// the engine and the authenticated coordinator. Runs are admitted only while the editors are
// idle and only for the session of the device and account the database is bound to. Made and
// ended on the UI thread; the end closes the transport, then waits for a running sync to leave.
class SyncStack {
public:
    SyncStack(AppDatabase &database, SyncRepository &outbox, std::shared_ptr<EditorTransitionCoordinator> editors,
              SecureStorage &secureStorage, SyncTransportSeam seam = {});
    ~SyncStack();
    SyncStack(const SyncStack &) = delete;
    SyncStack &operator=(const SyncStack &) = delete;

    OrvelSyncTransport &transport() { return *_transport; }
    SyncSessionManager &sessions() { return *_sessions; }
    SqliteSyncApplyRepository &apply() { return *_apply; }
    SyncEngine &engine() { return *_engine; }
    AuthenticatedSyncCoordinator &coordinator() { return *_coordinator; }

private:
    std::shared_ptr<EditorTransitionCoordinator> _editors;
    int _editorListener = -1;
    // Mirrors the editors' phase for the runs' admission checks, which happen off the UI thread.
    std::shared_ptr<std::atomic<bool>> _editorsIdle;
    std::unique_ptr<OrvelSyncTransport> _transport;
    std::unique_ptr<PlatformSecureSyncValueStore> _values;
    std::unique_ptr<SecureSyncSessionStore> _sessionStore;
    std::unique_ptr<SyncSessionManager> _sessions;
    std::unique_ptr<SqliteSyncApplyRepository> _apply;
    std::unique_ptr<SyncEngine> _engine;
    std::unique_ptr<AuthenticatedSyncCoordinator> _coordinator;
};

} // namespace orvel
