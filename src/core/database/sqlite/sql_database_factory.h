#pragma once

#include "core/database/sqlite/sql_connection.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// How SqlDatabaseFactory opens a file.
struct SqlOpenOptions {
    SqlOpenMode mode = SqlOpenMode::readWriteCreate;
    // One shared connection per path within the process: a second open of a path
    // whose shared connection is still open returns that connection.
    bool singleInstance = true;
    // When above 0, how long a statement waits for another connection's lock before it
    // fails as busy; set before anything else touches the file.
    int busyTimeoutMilliseconds = 0;
    // The schema version; absent opens the file as it is, running no callbacks.
    std::optional<int> version;
    std::function<void(SqlConnection &)> onConfigure;
    std::function<void(SqlConnection &)> onCreate;
    std::function<void(SqlConnection &, int oldVersion, int newVersion)> onUpgrade;
    // Empty: the standard refusal, an ArgumentError "can't change version from A to B".
    std::function<void(SqlConnection &, int oldVersion, int newVersion)> onDowngrade;
    std::function<void(SqlConnection &)> onOpen;
};

// Opens connections with configuration and version callbacks: after onConfigure,
// a file whose user_version differs from `version` runs onCreate (version 0),
// onUpgrade (older) or onDowngrade (newer) and the new user_version in one
// exclusive transaction; the version that decides is the one read inside that
// transaction, so a file another process created or upgraded meanwhile runs none of
// them. Then onOpen. When any step fails the connection is closed and the error
// thrown, so the file keeps its old version.
class SqlDatabaseFactory {
public:
    static std::shared_ptr<SqlConnection> open(const QString &path, const SqlOpenOptions &options);
};

} // namespace orvel
