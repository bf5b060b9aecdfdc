/*
 * Closes SQLite connections and remembers the closes that failed, both in the handle's own maps
 * and in a process-wide map keyed by canonical path. The failure path of close() fills the maps,
 * and the queries read them so that callers can decide whether files may be touched or opened. The
 * process-wide map lets one handle see another's failure, told apart by owner number. Where both
 * mutexes are held, the handle's own is taken first and gFailedOwnersMutex second.
 */
#include "core/database/handle/connection_registry.h"

#include "core/database/files/database_files.h"
#include "core/errors/errors.h"

#include <algorithm>
#include <atomic>

namespace orvel {
namespace {

// Connections of any handle of the process whose close failed, by canonical path.
struct FailedDatabaseOwner {
    quint64 owner;
    // Shared ownership keeps the connection alive after its registry is gone, so the record
    // outlasts the handle that failed to close it and still blocks the path.
    std::shared_ptr<SqlConnection> database;
    DatabaseHandleRole role;
};

std::mutex gFailedOwnersMutex;
std::map<QString, std::vector<FailedDatabaseOwner>> gFailedDatabaseOwners;
std::atomic<quint64> gNextOwner{1};

// The caller must hold gFailedOwnersMutex. A list left empty is erased with its key, so a path
// without failures has no entry.
void forgetFailedOwner(const QString &canonical, quint64 owner, const SqlConnection *database)
{
    const auto it = gFailedDatabaseOwners.find(canonical);
    if (it == gFailedDatabaseOwners.end())
        return;
    std::erase_if(it->second, [&](const FailedDatabaseOwner &record) {
        return record.owner == owner && record.database.get() == database;
    });
    if (it->second.empty())
        gFailedDatabaseOwners.erase(it);
}

} // namespace

ConnectionRegistry::ConnectionRegistry() : _owner(gNextOwner++) {}

ConnectionRegistry::~ConnectionRegistry() = default;

void ConnectionRegistry::close(const ConnectionPtr &connection,
                               const std::optional<QString> &canonicalPath, DatabaseHandleRole role)
{
    if (isInDoubt(connection))
        throw StateError(QStringLiteral(
            "SQLite kapanış sonucu belirsiz; aynı native handle yeniden kullanılamaz."));
    try {
        const bool closed = connection->close();
        // This throw lands in the catch below, so a close that merely returned false is recorded
        // like one that threw.
        if (!closed || connection->isOpen())
            throw StateError(QStringLiteral("SQLite bağlantısı kapalı olarak doğrulanamadı."));
    } catch (...) {
        std::lock_guard lock(_mutex);
        _failed[connection] = canonicalPath;
        if (!connection->isOpen()) {
            // SQLite let go of the handle although the close failed: whether the native
            // handle is really closed is unknown, so this file is never reused.
            _inDoubt[connection] = canonicalPath;
        }
        if (canonicalPath) {
            std::lock_guard owners(gFailedOwnersMutex);
            // The old record goes first, so a connection that fails to close twice has one record,
            // with the latest role.
            forgetFailedOwner(*canonicalPath, _owner, connection.get());
            gFailedDatabaseOwners[*canonicalPath].push_back({_owner, connection, role});
        }
        throw;
    }
    std::lock_guard lock(_mutex);
    _failed.erase(connection);
    if (canonicalPath) {
        std::lock_guard owners(gFailedOwnersMutex);
        forgetFailedOwner(*canonicalPath, _owner, connection.get());
    }
}

void ConnectionRegistry::closeEach(const std::vector<ConnectionPtr> &connections,
                                   const std::function<void(const ConnectionPtr &)> &closeOne) const
{
    std::vector<ConnectionPtr> done;
    for (const ConnectionPtr &connection : connections) {
        if (!connection || std::find(done.begin(), done.end(), connection) != done.end())
            continue;
        done.push_back(connection);
        // A connection in doubt reports itself closed, so isOpen() alone would pass over it in
        // silence. closeOne runs with no lock held, since it may lead back to close(), which takes
        // _mutex.
        if (connection->isOpen() || isInDoubt(connection))
            closeOne(connection);
    }
}

bool ConnectionRegistry::isInDoubt(const ConnectionPtr &connection) const
{
    std::lock_guard lock(_mutex);
    return _inDoubt.count(connection) > 0;
}

bool ConnectionRegistry::anyInDoubt() const
{
    std::lock_guard lock(_mutex);
    return !_inDoubt.empty();
}

bool ConnectionRegistry::hasFailed(const ConnectionPtr &connection) const
{
    std::lock_guard lock(_mutex);
    return _failed.count(connection) > 0;
}

// Returns a copy, so the caller can close what it gets although a successful close() erases from
// _failed.
std::vector<ConnectionRegistry::ConnectionPtr> ConnectionRegistry::failedConnections() const
{
    std::lock_guard lock(_mutex);
    std::vector<ConnectionPtr> connections;
    for (const auto &[connection, path] : _failed)
        connections.push_back(connection);
    return connections;
}

bool ConnectionRegistry::anyFor(const PathsByConnection &recorded,
                                const std::vector<QString> &paths) const
{
    // No paths means no match, even when a failure with an unknown path is recorded.
    if (paths.empty())
        return false;
    std::vector<QString> canonical;
    for (const QString &path : paths)
        canonical.push_back(canonicalDatabasePath(path));
    std::lock_guard lock(_mutex);
    return std::any_of(recorded.begin(), recorded.end(), [&](const auto &entry) {
        const std::optional<QString> &path = entry.second;
        // A failure whose path is unknown blocks every path.
        return !path || std::find(canonical.begin(), canonical.end(), *path) != canonical.end();
    });
}

bool ConnectionRegistry::hasFailedCloseFor(const std::vector<QString> &paths) const
{
    return anyFor(_failed, paths);
}

bool ConnectionRegistry::hasCloseInDoubtFor(const std::vector<QString> &paths) const
{
    return anyFor(_inDoubt, paths);
}

void ConnectionRegistry::assertNoForeignFailedOwner(const QString &path) const
{
    std::lock_guard owners(gFailedOwnersMutex);
    const auto it = gFailedDatabaseOwners.find(canonicalDatabasePath(path));
    if (it == gFailedDatabaseOwners.end())
        return;
    for (const FailedDatabaseOwner &record : it->second) {
        // This handle's own records do not refuse; the first one of another owner does.
        if (record.owner != _owner)
            throw StateError(QStringLiteral("SQLite yolu başka bir owner tarafından kapanış bekliyor (")
                             + toCode(record.role)
                             + QStringLiteral("); yeni owner açılamaz."));
    }
}

} // namespace orvel
