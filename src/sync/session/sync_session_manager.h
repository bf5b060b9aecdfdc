#pragma once

#include "core/utils/clock.h"
#include "sync/session/secure_sync_session_store.h"
#include "sync/session/sync_session_snapshot.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvel {

class OrvelSyncTransport;
class SyncSessionManager;

// The session as an account action may read and replace it, while the manager's locks are held.
// Usable only inside the withWriter action that handed it out.
class SyncSessionWriter {
public:
    SyncSessionSnapshot readSnapshot();
    bool isCurrent(const SyncSessionSnapshot &snapshot);
    // Compare-and-set of the whole snapshot; false when the stored one is not `expected`.
    bool replaceIfCurrent(const SyncSessionSnapshot &expected, const SyncSessionSnapshot &next);
    SyncTokens validSession();
    void assertDeviceAvailable(const QString &deviceId);
    // Runs a device action; if it fails, no session of that device is handed out again in this
    // process, because whether the server carried it out is unknown.
    void deviceMutation(const QString &deviceId, const std::function<void()> &action);

private:
    friend class SyncSessionManager;
    explicit SyncSessionWriter(SyncSessionManager &manager) : _manager(&manager) {}
    void _checkActive() const;

    SyncSessionManager *_manager;
    // Shared by every copy: a copy kept past the writer's scope is refused, never left dangling.
    std::shared_ptr<bool> _active = std::make_shared<bool>(true);
};

// Hands out a usable session: refreshes the tokens when the access token ends within 60 seconds,
// stores the refresh attempt's id before calling the server so an interrupted refresh is repeated
// under the same id, adopts a session another process refreshed first, and clears the session
// when the server refuses it. Everything runs under one process-wide mutex and the store's lock.
// Blocks; callers off the UI thread.
class SyncSessionManager {
public:
    using IdSource = std::function<QString()>;

    SyncSessionManager(SecureSyncSessionStore &store, OrvelSyncTransport &transport, Clock clock = systemClock,
                       IdSource newId = {});

    SyncTokens validSession(bool forceRefresh = false);
    void withWriter(const std::function<void(SyncSessionWriter &)> &action);
    SyncSessionSnapshot readSnapshot();
    bool deviceActionUnresolved(const QString &deviceId) const;

private:
    friend class SyncSessionWriter;
    void _withSessionLock(const std::function<void()> &action);
    SyncTokens _validSessionLocked(bool forceRefresh);
    std::optional<SyncTokens> _readValidWinner(const SyncTokens &read);

    SecureSyncSessionStore &_store;
    OrvelSyncTransport &_transport;
    Clock _clock;
    IdSource _newId;
};

} // namespace orvel
