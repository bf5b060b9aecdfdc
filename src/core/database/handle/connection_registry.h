#pragma once

#include "core/database/handle/database_handle_role.h"
#include "core/database/sqlite/sql_connection.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvel {

// The closes of one handle's connections and what is known of those that failed: a
// failed close blocks the deletion, moving and replacement of its path's files, and
// the opening of that path by any other handle of the process; a close in doubt (SQLite
// let go of the native handle although the close failed) blocks every later opening.
// Paths are canonical (absent: unknown, which blocks every path).
class ConnectionRegistry {
public:
    using ConnectionPtr = std::shared_ptr<SqlConnection>;

    ConnectionRegistry();
    ~ConnectionRegistry();
    ConnectionRegistry(const ConnectionRegistry &) = delete;
    ConnectionRegistry &operator=(const ConnectionRegistry &) = delete;

    // Closes `connection`, which belongs to the database at `canonicalPath` in `role`.
    // A connection whose earlier close is in doubt is refused and left as it is. A
    // failure is recorded (in doubt when the connection reports itself closed) and
    // thrown; a success forgets any earlier failure of the connection.
    void close(const ConnectionPtr &connection, const std::optional<QString> &canonicalPath,
               DatabaseHandleRole role);
    // Closes with `closeOne`, in order and once each, every connection of `connections`
    // that reports itself open or whose close is in doubt (which always fails again);
    // the first failure ends the loop. Absent entries are skipped.
    void closeEach(const std::vector<ConnectionPtr> &connections,
                   const std::function<void(const ConnectionPtr &)> &closeOne) const;

    bool isInDoubt(const ConnectionPtr &connection) const;
    bool anyInDoubt() const;
    bool hasFailed(const ConnectionPtr &connection) const;
    std::vector<ConnectionPtr> failedConnections() const;
    // Whether a failed close, or one in doubt, is recorded for any of `paths`.
    bool hasFailedCloseFor(const std::vector<QString> &paths) const;
    bool hasCloseInDoubtFor(const std::vector<QString> &paths) const;

    // Refuses with the role of the connection when another handle of the process has a
    // failed close on the file at `path`.
    void assertNoForeignFailedOwner(const QString &path) const;

private:
    using PathsByConnection = std::map<ConnectionPtr, std::optional<QString>>;
    bool anyFor(const PathsByConnection &recorded, const std::vector<QString> &paths) const;

    const quint64 _owner; // this handle in the process-wide record of failed closes
    mutable std::mutex _mutex;
    PathsByConnection _failed;
    PathsByConnection _inDoubt;
};

} // namespace orvel
