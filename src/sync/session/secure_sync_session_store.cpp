/*
 * Keeps the sync session as one JSON value in a secure store and serialises its users.
 * _withExclusiveLock queues a caller on the LockChain of its lock path, takes the file lock, runs
 * the action and then undoes both in reverse order; the chains sit in a map shared by all stores
 * in the process. Reads go through _readValue, which checks the schema version, and tokens are
 * validated before they are written. The compare-and-set methods read and then write in two steps,
 * so they are atomic only while the caller holds the lock.
 */
#include "sync/session/secure_sync_session_store.h"

#include "core/platform/file_lock.h"
#include "core/platform/file_system_error.h"
#include "core/utils/text.h"
#include "sync/failures/sync_exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using SteadyClock = std::chrono::steady_clock;

const QString kNamespace = u"orvel.sync.session.v1"_s;

SyncSessionStorageException storageError(const char16_t *message)
{
    return SyncSessionStorageException(QString::fromUtf16(message));
}

SyncSessionStorageException lockTimedOut() { return storageError(u"Güvenli Sync oturum kilidi zaman aşımına uğradı."); }
SyncSessionStorageException corrupt() { return storageError(u"Güvenli Sync oturumu bozuk veya desteklenmeyen biçimde."); }

bool isUuidV4(const QString &text)
{
    static const QRegularExpression pattern(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

// Holders of one lock path in this process, served in arrival order. A waiter that gives up
// leaves its place, so the ones behind it are not held by it.
struct LockChain {
    std::mutex mutex;
    std::condition_variable turn;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
    std::set<std::uint64_t> abandoned;
    int users = 0;

    // Runs with the chain's mutex held. With serving at 3 and tickets 3 and 4 abandoned it moves
    // to 5; an abandoned 6 stays in the set until serving gets there.
    void skipAbandoned()
    {
        while (abandoned.erase(serving))
            ++serving;
    }
};

std::mutex chainsMutex;
std::map<QString, std::shared_ptr<LockChain>> chains;

// Counts the caller in under the same guard as the lookup, so a chain cannot be erased between
// being found and being used. Each call needs one leaveChain.
std::shared_ptr<LockChain> chainFor(const QString &path)
{
    const std::lock_guard guard(chainsMutex);
    std::shared_ptr<LockChain> &chain = chains[path];
    if (!chain)
        chain = std::make_shared<LockChain>();
    ++chain->users;
    return chain;
}

void leaveChain(const QString &path, const std::shared_ptr<LockChain> &chain)
{
    const std::lock_guard guard(chainsMutex);
    if (--chain->users == 0)
        chains.erase(path);
}

// Returns the ticket that holds the chain, or throws the time-out.
std::uint64_t acquireInProcess(LockChain &chain, SteadyClock::time_point deadline)
{
    std::unique_lock guard(chain.mutex);
    const std::uint64_t ticket = chain.nextTicket++;
    // The condition is tested once more at the deadline, so a turn that arrives just then is still
    // taken. A nested call on the same path from inside an action would draw a later ticket and
    // wait here until the time-out, since serving moves only when the outer call releases.
    if (!chain.turn.wait_until(guard, deadline, [&] { return chain.serving == ticket; })) {
        // When ticket 5 gives up while 4 is served, it is only noted here, and releasing 4 then
        // passes on to 6.
        chain.abandoned.insert(ticket);
        chain.skipAbandoned();
        chain.turn.notify_all();
        throw lockTimedOut();
    }
    return ticket;
}

void releaseInProcess(LockChain &chain)
{
    {
        const std::lock_guard guard(chain.mutex);
        ++chain.serving;
        chain.skipAbandoned();
    }
    chain.turn.notify_all();
}

bool isBusyLock(const FileSystemError &error)
{
    const int code = error.osCode();
    return code == 11 || code == 32 || code == 33;
}

// Tries with a new handle each time and 50 ms between tries. The deadline is tested before locking
// too, so a caller whose time ran out in the queue fails even when the file is free. Errors other
// than a busy lock leave at once.
FileLock openLockedFile(const QString &path, SteadyClock::time_point deadline)
{
    for (;;) {
        FileLock file = FileLock::open(path);
        if (SteadyClock::now() >= deadline)
            throw lockTimedOut();
        try {
            file.lock(FileLockMode::exclusive);
            return file;
        } catch (const FileSystemError &error) {
            file.close();
            if (!isBusyLock(error))
                throw;
            if (SteadyClock::now() >= deadline)
                throw lockTimedOut();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

void validate(const SyncTokens &tokens)
{
    for (const QString &value : {tokens.accountId, tokens.deviceId, tokens.accessToken, tokens.refreshToken})
        if (trimUnicode(value).isEmpty())
            throw storageError(u"Sync oturum kimliği ve token değerleri boş olamaz.");
    if (!tokens.refreshExpiresAt.isAfter(tokens.accessExpiresAt))
        throw storageError(u"Refresh token access tokendan sonra sona ermeli.");
}

// The result carries no refresh_request_id, so storing it through write also drops a pending
// refresh attempt in the same step.
Json toStoredValue(const SyncTokens &tokens)
{
    Json value = Json::object();
    value["schema_version"] = 1;
    value["account_id"] = jsonString(tokens.accountId);
    value["device_id"] = jsonString(tokens.deviceId);
    value["access_token"] = jsonString(tokens.accessToken);
    value["access_expires_at"] = jsonString(syncWireInstant(tokens.accessExpiresAt));
    value["refresh_token"] = jsonString(tokens.refreshToken);
    value["refresh_expires_at"] = jsonString(syncWireInstant(tokens.refreshExpiresAt));
    return value;
}

} // namespace

SecureSyncSessionStore::SecureSyncSessionStore(SyncSecureValueStore &values, std::function<QString()> supportDirectory,
                                               std::chrono::milliseconds lockTimeout)
    : _values(values), _supportDirectory(std::move(supportDirectory)), _lockTimeout(lockTimeout)
{
}

QString SecureSyncSessionStore::lockPath() const
{
    return QFileInfo(QDir(_supportDirectory()).filePath(kNamespace + u".lock"_s)).absoluteFilePath();
}

void SecureSyncSessionStore::_withExclusiveLock(const std::function<void()> &action)
{
    const QString path = lockPath();
    // One deadline covers both waits: of 5000 ms, 3000 spent in the queue leave 2000 for the file
    // lock. The action's own running time is not limited.
    const auto deadline = SteadyClock::now() + _lockTimeout;
    const std::shared_ptr<LockChain> chain = chainFor(path);
    try {
        acquireInProcess(*chain, deadline);
    } catch (...) {
        // No turn was obtained, so only the user count is undone; a release here would advance
        // serving past the ticket that holds it.
        leaveChain(path, chain);
        throw;
    }
    try {
        FileLock file;
        try {
            QDir().mkpath(QFileInfo(path).absolutePath());
            file = openLockedFile(path, deadline);
        } catch (const SyncSessionStorageException &) {
            throw;
        } catch (...) {
            throw storageError(u"Güvenli Sync oturum kilidi alınamadı.");
        }
        // The action's exception is held back until the file is unlocked and closed, then rethrown
        // unchanged, so the caller sees the original error and not one from unlocking.
        std::exception_ptr failure;
        try {
            action();
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            file.unlock();
        } catch (...) {
            // Closing the handle drops the lock anyway.
        }
        try {
            file.close();
        } catch (...) {
        }
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        releaseInProcess(*chain);
        leaveChain(path, chain);
        throw;
    }
    releaseInProcess(*chain);
    leaveChain(path, chain);
}

std::optional<Json> SecureSyncSessionStore::_readValue()
{
    std::optional<QString> text;
    try {
        text = _values.read(kNamespace);
    } catch (...) {
        throw storageError(u"Güvenli Sync oturumu okunamadı.");
    }
    if (!text)
        return std::nullopt;
    Json value;
    try {
        value = parseJson(*text);
    } catch (const FormatError &) {
        throw corrupt();
    }
    // The object test comes first because value() throws on other JSON types. The integer test is
    // separate because 1.0 compares equal to 1, yet is refused here.
    if (!value.is_object() || value.value("schema_version", Json()) != 1 || !value["schema_version"].is_number_integer())
        throw corrupt();
    return value;
}

void SecureSyncSessionStore::_writeValue(const Json &value)
{
    try {
        _values.write(kNamespace, writeJson(value));
    } catch (...) {
        throw storageError(u"Güvenli Sync oturumu kaydedilemedi.");
    }
}

std::optional<SyncTokens> SecureSyncSessionStore::read()
{
    const std::optional<Json> value = _readValue();
    if (!value)
        return std::nullopt;
    try {
        Json tokens = *value;
        tokens.erase("schema_version");
        tokens.erase("refresh_request_id");
        const SyncTokens read = SyncTokens::fromJson(tokens);
        validate(read);
        return read;
    } catch (const SyncSessionStorageException &) {
        throw;
    } catch (...) {
        throw corrupt();
    }
}

void SecureSyncSessionStore::write(const SyncTokens &tokens)
{
    validate(tokens);
    _writeValue(toStoredValue(tokens));
}

void SecureSyncSessionStore::clear()
{
    try {
        _values.remove(kNamespace);
    } catch (...) {
        throw storageError(u"Güvenli Sync oturumu silinemedi.");
    }
}

// False covers both a missing session and a different one. Since next is validated first, invalid
// tokens throw whatever is stored.
bool SecureSyncSessionStore::writeIfCurrent(const SyncTokens &expected, const SyncTokens &next)
{
    validate(next);
    const std::optional<SyncTokens> stored = read();
    if (!stored || !(*stored == expected))
        return false;
    write(next);
    return true;
}

bool SecureSyncSessionStore::clearIfCurrent(const SyncTokens &expected)
{
    const std::optional<SyncTokens> stored = read();
    if (!stored || !(*stored == expected))
        return false;
    clear();
    return true;
}

std::optional<QString> SecureSyncSessionStore::readRefreshRequestId()
{
    // No session, no key and a JSON null all mean that no attempt is pending; anything else that
    // is not a version 4 UUID throws.
    const std::optional<Json> value = _readValue();
    if (!value || !value->contains("refresh_request_id") || (*value)["refresh_request_id"].is_null())
        return std::nullopt;
    const Json &id = (*value)["refresh_request_id"];
    if (!id.is_string() || !isUuidV4(jsonText(id.get<std::string>())))
        throw storageError(u"Güvenli Sync yenileme denemesi bozuk.");
    return jsonText(id.get<std::string>());
}

void SecureSyncSessionStore::writeRefreshRequestId(const QString &id)
{
    if (!isUuidV4(id))
        throw storageError(u"Sync yenileme denemesi kimliği geçersiz.");
    // Writes back the value just read with only the id changed, so the tokens stay as they were.
    std::optional<Json> value = _readValue();
    if (!value)
        throw storageError(u"Yenileme denemesi aktif oturum olmadan kaydedilemez.");
    (*value)["refresh_request_id"] = jsonString(id);
    _writeValue(*value);
}

} // namespace orvel
