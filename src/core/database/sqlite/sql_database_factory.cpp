#include "core/database/sqlite/sql_database_factory.h"

#include "core/errors/errors.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <mutex>
#include <sqlite3.h>

namespace orvel {
namespace {

std::mutex gSharedMutex;
std::map<QString, std::weak_ptr<SqlConnection>> gShared;

QString sharedKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_initialize(); });
}

void migrate(SqlConnection &connection, const SqlOpenOptions &options)
{
    const int newVersion = *options.version;
    const int oldVersion = connection.userVersion();
    if (oldVersion == newVersion)
        return;
    SqlTransaction transaction(connection, SqlTransactionMode::exclusive);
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
    initialiseLibraryOnce();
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
