/*
 * Decides whether stored tokens can be handed out, need a refresh or must be dropped. validSession
 * and withWriter both enter through _withSessionLock, which takes the process mutex first and the
 * store's lock second; the writer then uses the manager's locked internals directly instead of
 * locking again. A writer works only while its shared flag is set. A process-wide set of device
 * ids, under its own mutex, bars sessions of devices whose action has not ended well.
 */
#include "sync/session/sync_session_manager.h"

#include "core/utils/fifo_mutex.h"
#include "core/utils/uuid.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/transport/orvel_sync_transport.h"

#include <QSet>
#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qint64 kRefreshMarginSeconds = 60;

FifoMutex &processRefreshLock()
{
    static FifoMutex mutex;
    return mutex;
}

// Device ids whose device action is running or failed in this process (one namespace).
std::mutex unresolvedMutex;
QSet<QString> &unresolvedDevices()
{
    static QSet<QString> devices;
    return devices;
}

bool isUnresolved(const QString &deviceId)
{
    const std::lock_guard guard(unresolvedMutex);
    return unresolvedDevices().contains(deviceId);
}

bool sameIdentity(const SyncTokens &a, const SyncTokens &b)
{
    return a.accountId == b.accountId && a.deviceId == b.deviceId;
}

} // namespace

SyncSessionManager::SyncSessionManager(SecureSyncSessionStore &store, OrvelSyncTransport &transport, Clock clock,
                                       IdSource newId)
    : _store(store), _transport(transport), _clock(std::move(clock)), _newId(newId ? std::move(newId) : IdSource(newUuidV4))
{
}

void SyncSessionManager::_withSessionLock(const std::function<void()> &action)
{
    const std::lock_guard guard(processRefreshLock());
    _store.withExclusiveLock(action);
}

SyncTokens SyncSessionManager::validSession(bool forceRefresh)
{
    std::optional<SyncTokens> tokens;
    _withSessionLock([&] { tokens = _validSessionLocked(forceRefresh); });
    return *tokens;
}

SyncSessionSnapshot SyncSessionManager::readSnapshot()
{
    SyncSessionSnapshot snapshot;
    withWriter([&](SyncSessionWriter &writer) { snapshot = writer.readSnapshot(); });
    return snapshot;
}

void SyncSessionManager::withWriter(const std::function<void(SyncSessionWriter &)> &action)
{
    _withSessionLock([&] {
        SyncSessionWriter writer(*this);
        try {
            // The flag goes off on both ways out while the locks are still held, so a kept copy
            // cannot touch the session unlocked.
            action(writer);
        } catch (...) {
            *writer._active = false;
            throw;
        }
        *writer._active = false;
    });
}

bool SyncSessionManager::deviceActionUnresolved(const QString &deviceId) const { return isUnresolved(deviceId); }

// Looks at what took the place of the session in `read` after a conditional clear found it
// changed. Tokens of another account or device throw; tokens that are gone or about to end give
// none, and the caller raises its own error.
std::optional<SyncTokens> SyncSessionManager::_readValidWinner(const SyncTokens &read)
{
    const std::optional<SyncTokens> stored = _store.read();
    if (!stored)
        return std::nullopt;
    if (!sameIdentity(*stored, read))
        throw SyncSessionIdentityException();
    if (stored->accessExpiresAt.isAfter(_clock().toUtc().addSeconds(kRefreshMarginSeconds)))
        return stored;
    return std::nullopt;
}

SyncTokens SyncSessionManager::_validSessionLocked(bool forceRefresh)
{
    std::optional<SyncTokens> lastRead;
    // A further round happens only when refreshed tokens could not be stored because the session
    // had changed. Rounds 0 and 1 do the work and round 2 gives up, so one call sends at most two
    // refreshes.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 2)
            throw SyncSessionException();
        const std::optional<SyncTokens> stored = _store.read();
        if (!stored)
            throw SyncSessionMissingException();
        lastRead = stored;
        if (isUnresolved(stored->deviceId))
            throw SyncSessionDeviceActionUnresolvedException();
        const Instant now = _clock().toUtc();
        // With access ending at 12:00:00, a call at 11:58:30 gets the stored tokens, because
        // 11:59:30 is still earlier; a call at 11:59:30 goes on to refresh.
        if (!forceRefresh && now.addSeconds(kRefreshMarginSeconds).isBefore(stored->accessExpiresAt))
            return *stored;
        if (!now.isBefore(stored->refreshExpiresAt)) {
            if (!_store.clearIfCurrent(*stored))
                if (const std::optional<SyncTokens> winner = _readValidWinner(*stored))
                    return *winner;
            throw SyncSessionExpiredException();
        }
        std::optional<QString> requestId = _store.readRefreshRequestId();
        if (!requestId) {
            requestId = _newId();
            _store.writeRefreshRequestId(*requestId);
        }
        SyncTokens refreshed;
        try {
            refreshed = _transport.refresh(*requestId, stored->refreshToken);
        } catch (const SyncHttpException &error) {
            // Only a refusal of the credentials ends the session. Other failures leave the tokens
            // and the request id stored, so a later refresh goes out under the same id.
            if (!dynamic_cast<const SyncUnauthorizedException *>(&error)
                && !dynamic_cast<const SyncForbiddenException *>(&error))
                throw;
            if (!_store.clearIfCurrent(*stored))
                if (const std::optional<SyncTokens> winner = _readValidWinner(*stored))
                    return *winner;
            throw;
        }
        if (!sameIdentity(refreshed, *stored))
            break;
        // Storing the new tokens also removes the request id, because the store writes the whole
        // value anew.
        if (_store.writeIfCurrent(*stored, refreshed))
            return refreshed;
        // Tokens that someone else stored meanwhile are good enough for the next round, even when
        // the caller forced a refresh.
        forceRefresh = false;
    }
    if (!_store.clearIfCurrent(*lastRead))
        if (const std::optional<SyncTokens> winner = _readValidWinner(*lastRead))
            return *winner;
    throw SyncSessionIdentityException();
}

void SyncSessionWriter::_checkActive() const
{
    if (!*_active)
        throw StateError(u"Credential writer kapsamı kapalı."_s);
}

SyncSessionSnapshot SyncSessionWriter::readSnapshot()
{
    _checkActive();
    SyncSessionSnapshot snapshot{_manager->_store.read(), _manager->_store.readRefreshRequestId()};
    _checkActive();
    return snapshot;
}

bool SyncSessionWriter::isCurrent(const SyncSessionSnapshot &snapshot) { return readSnapshot() == snapshot; }

bool SyncSessionWriter::replaceIfCurrent(const SyncSessionSnapshot &expected, const SyncSessionSnapshot &next)
{
    _checkActive();
    if (!isCurrent(expected))
        return false;
    if (!next.tokens && next.refreshRequestId)
        throw ArgumentError(u"Oturumsuz yenileme kimliği olamaz."_s);
    if (next.tokens)
        assertDeviceAvailable(next.tokens->deviceId);
    if (expected == next)
        return true;
    SecureSyncSessionStore &store = _manager->_store;
    if (!expected.tokens) {
        if (next.tokens)
            store.write(*next.tokens);
        else
            store.clear();
    } else {
        // A write drops the stored request id even when the tokens are equal, which is how a next
        // snapshot without an id clears a pending attempt.
        const bool replaced =
            next.tokens ? store.writeIfCurrent(*expected.tokens, *next.tokens) : store.clearIfCurrent(*expected.tokens);
        if (!replaced)
            return false;
    }
    // The id has to follow the tokens, since writing them removes it; the re-read makes sure it
    // joins the tokens just stored.
    if (next.refreshRequestId) {
        const std::optional<SyncTokens> stored = store.read();
        if (!(stored == next.tokens))
            return false;
        store.writeRefreshRequestId(*next.refreshRequestId);
    }
    return isCurrent(next);
}

// Runs under the locks the writer's scope already holds; the manager's public validSession would
// try to take them again.
SyncTokens SyncSessionWriter::validSession()
{
    _checkActive();
    return _manager->_validSessionLocked(false);
}

void SyncSessionWriter::assertDeviceAvailable(const QString &deviceId)
{
    _checkActive();
    if (isUnresolved(deviceId))
        throw SyncSessionDeviceActionUnresolvedException();
}

void SyncSessionWriter::deviceMutation(const QString &deviceId, const std::function<void()> &action)
{
    _checkActive();
    assertDeviceAvailable(deviceId);
    {
        const std::lock_guard guard(unresolvedMutex);
        // Marked before the action runs, so inside it a second deviceMutation on this device
        // throws, as does validSession when the stored session is this device's. Only a normal
        // return removes the mark.
        unresolvedDevices().insert(deviceId);
    }
    // The mutex is free while the action runs, so deviceActionUnresolved can answer on other
    // threads and the action's own calls to the writer do not block on it.
    action();
    const std::lock_guard guard(unresolvedMutex);
    unresolvedDevices().remove(deviceId);
}

} // namespace orvel
