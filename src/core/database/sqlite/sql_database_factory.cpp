#include "core/database/sqlite/sql_database_factory.h"

#include "core/errors/errors.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <mutex>
#include <sqlite3.h>

namespace orvel {
namespace {

// Recursive: an opening's callbacks may open other files (the pre-migration copy is
// written and checked while the writer connection is being opened).
std::recursive_mutex gSharedMutex;
std::map<QString, std::weak_ptr<SqlConnection>> gShared;

QString sharedKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void migrate(SqlConnection &connection, const SqlOpenOptions &options)
{
    const int newVersion = *options.version;
    if (connection.userVersion() == newVersion)
        return;
    SqlTransaction transaction(connection, SqlTransactionMode::exclusive);
    // Another process may have created or upgraded the file while this one waited for
    // the lock; only the version read under the lock tells what is left to do.
    const int oldVersion = connection.userVersion();
    if (oldVersion == newVersion) {
        transaction.commit();
        return;
    }
    if (oldVersion == 0) {
        if (options.onCreate)
            options.onCreate(connection);
    } else if (oldVersion < newVersion) {
        if (options.onUpgrade)
            options.onUpgrade(connection, oldVersion, newVersion);
    } else if (options.onDowngrade) {
        options.onDowngrade(connection, oldVersion, newVersion);
    } else {
        throw ArgumentError(QStringLiteral("can't change version from %1 to %2")
                                .arg(oldVersion)
                                .arg(newVersion));
    }
    connection.setUserVersion(newVersion);
    transaction.commit();
}

std::shared_ptr<SqlConnection> openFresh(const QString &path, const SqlOpenOptions &options)
{
    auto connection = std::make_shared<SqlConnection>(SqlConnection::open(path, options.mode));
    try {
        if (options.busyTimeoutMilliseconds > 0)
            sqlite3_busy_timeout(connection->nativeHandle(), options.busyTimeoutMilliseconds);
        if (options.onConfigure)
            options.onConfigure(*connection);
        if (options.version)
            migrate(*connection, options);
        if (options.version && options.onOpen)
            options.onOpen(*connection);
    } catch (...) {
        try {
            connection->close();
        } catch (...) {
            // The opening's own error is the one the caller needs.
        }
        throw;
    }
    return connection;
}

} // namespace

std::shared_ptr<SqlConnection> SqlDatabaseFactory::open(const QString &path,
                                                        const SqlOpenOptions &options)
{
    if (!options.singleInstance)
        return openFresh(path, options);
    const QString key = sharedKey(path);
    std::lock_guard lock(gSharedMutex);
    std::erase_if(gShared, [](const auto &entry) { return entry.second.expired(); });
    if (auto existing = gShared[key].lock(); existing && existing->isOpen())
        return existing;
    auto connection = openFresh(path, options);
    gShared[key] = connection;
    return connection;
}

} // namespace orvel
