#include "core/database/handle/app_database.h"

#include "core/database/admission/database_admission.h"
#include "core/database/admission/database_admission_failure.h"
#include "core/database/files/database_files.h"
#include "core/database/sqlite/sql_database_factory.h"
#include "core/errors/errors.h"
#include "core/platform/app_runtime.h"
#include "core/platform/file_system_error.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace orvel {
namespace {

// Connections of any AppDatabase of the process whose close failed, by canonical path.
struct FailedDatabaseOwner {
    quint64 owner;
    std::shared_ptr<SqlConnection> database;
    DatabaseHandleRole role;
};

constexpr int kBusyTimeoutMilliseconds = 5000;

// Turning a file's journal into WAL takes a write lock from inside the pragma's own read,
// and SQLite answers busy at once there instead of waiting (it could deadlock): when
// another process opens the same new or older file, this waits as the busy time-out would.
void useWalJournal(SqlConnection &connection)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMilliseconds);
    for (;;) {
        try {
            connection.query(QStringLiteral("PRAGMA journal_mode = WAL"));
            return;
        } catch (const SqliteError &error) {
            if (error.code() != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::mutex gOwnersMutex;
std::map<QString, std::vector<FailedDatabaseOwner>> gFailedDatabaseOwners;
std::atomic<quint64> gNextOwnerId{1};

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

AppDatabase::AppDatabase(DatabaseSchema schema, bool singleInstance)
    : _schema(std::move(schema)), _singleInstance(singleInstance), _ownerId(gNextOwnerId++)
{
}

AppDatabase::~AppDatabase() = default;

QString AppDatabase::_defaultDatabasePath() const
{
    return QDir(AppRuntime::supportDirectory()).filePath(QStringLiteral("orvel.sqlite"));
}

QString AppDatabase::_resolveDatabasePath()
{
    {
        std::lock_guard lock(_stateMutex);
        if (_databasePath)
            return *_databasePath;
    }
    const QString path = _defaultDatabasePath();
    std::lock_guard lock(_stateMutex);
    if (!_databasePath)
        _databasePath = path;
    return *_databasePath;
}

std::shared_ptr<SqlConnection> AppDatabase::open()
{
    std::unique_lock lock(_stateMutex);
    if (!_uncertainCloses.empty())
        throw StateError(QStringLiteral(
            "SQLite kapanış sonucu belirsiz; yeniden açma/kaynak değişimi engellendi."));
    if (_pendingRestoreRecovery)
        throw StateError(QStringLiteral("Geri yükleme henüz doğrulanmadı; önce kurtarma denetlenmeli."));
    if (_database) {
        if (_database->isOpen())
            return _database;
        throw StateError(QStringLiteral("Veritabanı bağlantısı kapalı."));
    }
    if (_opening.valid()) {
        const auto opening = _opening;
        lock.unlock();
        return opening.get();
    }
    // This caller runs the opening; callers that arrive meanwhile wait for its result.
    std::promise<ConnectionPtr> promise;
    _opening = promise.get_future().share();
    const quint64 serial = ++_openingSerial;
    lock.unlock();
    try {
        ConnectionPtr connection = _openInternal();
        promise.set_value(connection);
        lock.lock();
        if (_openingSerial == serial)
            _opening = {};
        return connection;
    } catch (...) {
        promise.set_exception(std::current_exception());
        lock.lock();
        if (_openingSerial == serial)
            _opening = {};
        throw;
    }
}

std::shared_ptr<SqlConnection> AppDatabase::_openInternal()
{
    const QString path = _defaultDatabasePath();
    {
        std::lock_guard lock(_stateMutex);
        _databasePath = path;
    }
    _assertNoForeignFailedOwner(path);
    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory))
        throw FileSystemError(QStringLiteral("Creation failed"), directory, 0,
                              QStringLiteral("cannot create directory"));
    // A restore interrupted by a crash puts its safety copy back before anything reads.
    if (ConnectionPtr recovered = _recoverInterruptedRestore(path)) {
        std::lock_guard lock(_stateMutex);
        _database = recovered;
        _recoveryDatabase.reset();
        return recovered;
    }
    ConnectionPtr connection;
    _withSharedAdmission(path, [&] { connection = _openAtPath(path, true); });
    std::lock_guard lock(_stateMutex);
    _database = connection;
    return connection;
}

SqlOpenOptions AppDatabase::_connectionOptions(SqlOpenMode mode, bool singleInstance)
{
    SqlOpenOptions options;
    options.mode = mode;
    options.singleInstance = singleInstance;
    // Before any pragma: even the journal mode waits for another process's lock.
    options.busyTimeoutMilliseconds = kBusyTimeoutMilliseconds;
    return options;
}

std::shared_ptr<SqlConnection> AppDatabase::_openAtPath(const QString &path, bool takePreMigrationCopy)
{
    SqlOpenOptions options = _connectionOptions(SqlOpenMode::readWriteCreate, _singleInstance);
    options.version = _schema.version;
    options.onConfigure = [](SqlConnection &connection) {
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        useWalJournal(connection);
        connection.query(QStringLiteral("PRAGMA synchronous = NORMAL"));
        connection.query(QStringLiteral("PRAGMA temp_store = MEMORY"));
        connection.query(QStringLiteral("PRAGMA cache_size = -8000"));
    };
    options.onCreate = _schema.onCreate;
    options.onUpgrade = _schema.onUpgrade;
    if (takePreMigrationCopy) {
        // The layer calls this under the exclusive lock, once the version read there
        // shows the file still needs the upgrade: only one process takes the copy.
        options.onUpgrade = [this, path, upgrade = _schema.onUpgrade](SqlConnection &connection,
                                                                     int oldVersion, int newVersion) {
            _createPreMigrationBackupIfNeeded(path);
            if (upgrade)
                upgrade(connection, oldVersion, newVersion);
        };
    }
    options.onOpen = _schema.onOpen;
    return SqlDatabaseFactory::open(path, options);
}

std::shared_ptr<SqlConnection> AppDatabase::_openReadDatabase()
{
    {
        std::lock_guard lock(_stateMutex);
        if (_readDatabase)
            return _readDatabase;
    }
    open();
    const QString path = _resolveDatabasePath();
    ConnectionPtr connection =
        SqlDatabaseFactory::open(path, _connectionOptions(SqlOpenMode::readOnly, false));
    try {
        connection->execute(QStringLiteral("PRAGMA query_only = ON"));
        connection->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        connection->execute(QStringLiteral("PRAGMA cache_size = -8000"));
    } catch (...) {
        try {
            _closeOwnedDatabase(connection, path);
        } catch (...) {
            // The pragma's failure is the one the caller needs.
        }
        throw;
    }
    std::lock_guard lock(_stateMutex);
    _readDatabase = connection;
    return connection;
}

void AppDatabase::_runOperation(const std::function<void()> &operation)
{
    {
        std::unique_lock lock(_stateMutex);
        _stateChanged.wait(lock, [&] { return !_maintenanceActive; });
        ++_operationsInFlight;
    }
    struct Leave {
        AppDatabase &database;
        ~Leave()
        {
            std::lock_guard lock(database._stateMutex);
            if (--database._operationsInFlight == 0)
                database._stateChanged.notify_all();
        }
    } leave{*this};
    operation();
}

void AppDatabase::_beginMaintenance()
{
    std::unique_lock lock(_stateMutex);
    _stateChanged.wait(lock, [&] { return !_maintenanceActive; });
    _maintenanceActive = true;
    _stateChanged.wait(lock, [&] { return _operationsInFlight == 0; });
}

void AppDatabase::_endMaintenance()
{
    std::lock_guard lock(_stateMutex);
    _maintenanceActive = false;
    _stateChanged.notify_all();
}

AppDatabase::ConnectionPtr AppDatabase::_currentDatabase() const
{
    std::lock_guard lock(_stateMutex);
    return _database;
}

AppDatabase::ConnectionPtr AppDatabase::_currentReadDatabase() const
{
    std::lock_guard lock(_stateMutex);
    return _readDatabase;
}

void AppDatabase::_exclusive(const ConnectionAction &action)
{
    _runOnCurrentFile(
        [&] {
            // The opening takes the shared lease itself around creation and migration,
            // and before that may need the exclusive one to recover an interrupted
            // restore; so it runs before this operation's own shared lease is taken.
            if (!_currentDatabase())
                open();
        },
        [&](ConnectionPtr &replaced) {
            std::lock_guard write(_writeLock);
            if (!_currentDatabase())
                return LeasedTry::databaseGone;
            const ConnectionPtr connection = open();
            if (connection->fileHasMoved()) {
                replaced = connection;
                return LeasedTry::fileReplaced;
            }
            action(*connection);
            return LeasedTry::ran;
        });
}

void AppDatabase::_read(const ConnectionAction &action)
{
    _runOnCurrentFile(
        [&] {
            {
                std::lock_guard lock(_stateMutex);
                if (_pendingRestoreRecovery)
                    throw StateError(
                        QStringLiteral("Geri yükleme doğrulanmadan veritabanı okunamaz."));
            }
            open();
        },
        [&](ConnectionPtr &replaced) {
            ConnectionPtr connection = _currentReadDatabase();
            if (!connection) {
                std::lock_guard write(_writeLock);
                connection = _openReadDatabase();
            }
            std::lock_guard read(_readLock);
            if (connection != _currentReadDatabase())
                return LeasedTry::databaseGone;
            if (connection->fileHasMoved()) {
                replaced = connection;
                return LeasedTry::fileReplaced;
            }
            action(*connection);
            return LeasedTry::ran;
        });
}

void AppDatabase::_runOnCurrentFile(const std::function<void()> &prepare,
                                    const std::function<LeasedTry(ConnectionPtr &)> &body)
{
    _runOperation([&] {
        bool reopened = false;
        for (;;) {
            prepare();
            LeasedTry outcome = LeasedTry::databaseGone;
            ConnectionPtr replaced;
            // Under the shared lease no restore can replace the file, so what the body's
            // check finds holds until its action ends.
            _withSharedAdmission(_resolveDatabasePath(), [&] { outcome = body(replaced); });
            if (outcome == LeasedTry::ran)
                return;
            if (outcome == LeasedTry::fileReplaced) {
                // A restore of another process replaced the file: writes on the old
                // connection would land in a file that is deleted. The file now at the
                // path is opened instead; with none there, an empty new database would
                // stand in for the user's data, so the operation fails.
                if (reopened || !QFileInfo::exists(_resolveDatabasePath()))
                    throw StateError(QStringLiteral(
                        "Veritabanı dosyası başka bir işlem tarafından değiştirildi."));
                _dropReplacedDatabase(replaced);
                reopened = true;
            }
        }
    });
}

void AppDatabase::_dropReplacedDatabase(const ConnectionPtr &replaced)
{
    std::lock_guard write(_writeLock);
    std::lock_guard read(_readLock);
    ConnectionPtr writer;
    ConnectionPtr reader;
    {
        std::lock_guard lock(_stateMutex);
        if (replaced != _database && replaced != _readDatabase)
            return; // another operation has dropped it already
        writer = _database;
        reader = _readDatabase;
    }
    // Both connections have the old file open. SQLite sees that it moved and leaves
    // the companion files at the path, which belong to the new file, alone.
    for (const ConnectionPtr &connection : {reader, writer}) {
        if (connection && connection->isOpen())
            _closeOwnedDatabase(connection);
    }
    std::lock_guard lock(_stateMutex);
    _readDatabase.reset();
    _database.reset();
}

void AppDatabase::close()
{
    _beginMaintenance();
    try {
        std::lock_guard write(_writeLock);
        _closeConnections();
    } catch (...) {
        _endMaintenance();
        throw;
    }
    _endMaintenance();
}

void AppDatabase::_closeConnections()
{
    std::shared_future<ConnectionPtr> opening;
    quint64 openingSerial;
    {
        std::lock_guard lock(_stateMutex);
        opening = _opening;
        openingSerial = _openingSerial;
    }
    if (opening.valid()) {
        try {
            opening.get();
        } catch (...) {
            // A failed opening leaves nothing to close.
        }
    }
    std::vector<ConnectionPtr> collected;
    {
        std::lock_guard lock(_stateMutex);
        const auto collect = [&](const ConnectionPtr &connection) {
            if (connection && std::find(collected.begin(), collected.end(), connection) == collected.end())
                collected.push_back(connection);
        };
        collect(_readDatabase);
        collect(_database);
        if (_pendingRestoreRecovery) {
            collect(_pendingRestoreRecovery->previous);
            collect(_pendingRestoreRecovery->candidate);
        }
        collect(_recoveryDatabase);
        for (const auto &[connection, path] : _failedCloses)
            collect(connection);
    }
    for (const ConnectionPtr &connection : collected) {
        bool uncertain;
        {
            std::lock_guard lock(_stateMutex);
            uncertain = _uncertainCloses.count(connection) > 0;
        }
        if (connection->isOpen() || uncertain)
            _closeOwnedDatabase(connection);
    }
    _releaseRestoreLease();
    std::lock_guard lock(_stateMutex);
    const auto wasCollected = [&](const ConnectionPtr &connection) {
        return std::find(collected.begin(), collected.end(), connection) != collected.end();
    };
    if (wasCollected(_readDatabase))
        _readDatabase.reset();
    if (wasCollected(_database))
        _database.reset();
    if (wasCollected(_recoveryDatabase))
        _recoveryDatabase.reset();
    if (opening.valid() && _openingSerial == openingSerial)
        _opening = {};
}

QString AppDatabase::databaseFilePath()
{
    open();
    return _resolveDatabasePath();
}

void AppDatabase::_withSharedAdmission(const QString &path, const std::function<void()> &action)
{
    std::shared_ptr<DatabaseAdmission> admission;
    {
        std::unique_lock lock(_stateMutex);
        // Nearly every call names the database itself; its canonical form is kept.
        if (path != _admittedPath) {
            lock.unlock();
            QString computed = canonicalDatabasePath(path);
            lock.lock();
            _admittedPath = path;
            _admittedCanonicalPath = std::move(computed);
        }
        const QString canonical = _admittedCanonicalPath;
        if (_holdsRestoreLease && _restoreLeasePath == canonical) {
            // The exclusive lease this handle holds covers the operation.
            admission = nullptr;
        } else {
            auto &slot = _admissions[canonical];
            if (!slot)
                slot = std::make_shared<DatabaseAdmission>(path);
            admission = slot;
        }
    }
    if (admission)
        admission->runRoot(action);
    else
        action();
}

DatabaseProcessLease AppDatabase::acquireOwnerLease()
{
    const QString path = _defaultDatabasePath();
    {
        std::lock_guard lock(_stateMutex);
        if (!_databasePath)
            _databasePath = path;
    }
    _assertNoForeignFailedOwner(path);
    std::lock_guard lock(_stateMutex);
    auto &slot = _admissions[canonicalDatabasePath(path)];
    if (!slot)
        slot = std::make_shared<DatabaseAdmission>(path);
    return slot->processBackend().acquireShared();
}

void AppDatabase::_closeOwnedDatabase(const ConnectionPtr &connection,
                                      const std::optional<QString> &path,
                                      std::optional<DatabaseHandleRole> role)
{
    std::optional<QString> canonical;
    {
        std::lock_guard lock(_stateMutex);
        if (_uncertainCloses.count(connection))
            throw StateError(QStringLiteral(
                "SQLite kapanış sonucu belirsiz; aynı native handle yeniden kullanılamaz."));
        const auto &pending = _pendingRestoreRecovery;
        const bool previous = pending && connection == pending->previous;
        const bool candidate = pending && connection == pending->candidate;
        const std::optional<QString> pendingPath =
            pending ? std::optional<QString>(pending->databasePath) : std::nullopt;
        const std::optional<QString> effectivePath =
            path                                                      ? path
            : previous || candidate                                   ? pendingPath
            : connection == _recoveryDatabase && pendingPath.has_value() ? pendingPath
                                                                      : _databasePath;
        if (effectivePath)
            canonical = canonicalDatabasePath(*effectivePath);
        if (!role) {
            role = connection == _database           ? DatabaseHandleRole::primary
                 : connection == _readDatabase     ? DatabaseHandleRole::read
                 : connection == _recoveryDatabase ? DatabaseHandleRole::recovery
                 : previous                        ? DatabaseHandleRole::previous
                 : candidate                       ? DatabaseHandleRole::candidate
                                                   : DatabaseHandleRole::verifier;
        }
    }
    try {
        const bool closed = connection->close();
        if (!closed || connection->isOpen())
            throw StateError(QStringLiteral("SQLite bağlantısı kapalı olarak doğrulanamadı."));
    } catch (...) {
        std::lock_guard lock(_stateMutex);
        _failedCloses[connection] = canonical;
        if (!connection->isOpen()) {
            // SQLite let go of the handle although the close failed: whether the native
            // handle is really closed is unknown, so this file is never reused.
            _uncertainCloses.insert(connection);
            _uncertainClosePaths[connection] = canonical;
        }
        if (canonical) {
            std::lock_guard owners(gOwnersMutex);
            forgetFailedOwner(*canonical, _ownerId, connection.get());
            gFailedDatabaseOwners[*canonical].push_back({_ownerId, connection, *role});
        }
        throw;
    }
    std::lock_guard lock(_stateMutex);
    _failedCloses.erase(connection);
    _uncertainClosePaths.erase(connection);
    if (canonical) {
        std::lock_guard owners(gOwnersMutex);
        forgetFailedOwner(*canonical, _ownerId, connection.get());
    }
}

void AppDatabase::_runWithOwnedClose(const std::function<void()> &action,
                                     const ConnectionPtr &connection, const QString &path,
                                     DatabaseHandleRole role)
{
    DatabaseAdmissionFailure::runWithCleanup(action,
                                             [&] { _closeOwnedDatabase(connection, path, role); });
}

bool AppDatabase::_hasFailedCloseForPath(const QString &path) const
{
    const QString canonical = canonicalDatabasePath(path);
    std::lock_guard lock(_stateMutex);
    for (const auto &[connection, failedPath] : _failedCloses) {
        if (!failedPath || *failedPath == canonical)
            return true;
    }
    return false;
}

bool AppDatabase::_hasFailedCloseForAnyPath(const std::vector<QString> &paths) const
{
    return std::any_of(paths.begin(), paths.end(),
                       [&](const QString &path) { return _hasFailedCloseForPath(path); });
}

void AppDatabase::_assertNoForeignFailedOwner(const QString &path) const
{
    std::lock_guard owners(gOwnersMutex);
    const auto it = gFailedDatabaseOwners.find(canonicalDatabasePath(path));
    if (it == gFailedDatabaseOwners.end())
        return;
    for (const FailedDatabaseOwner &record : it->second) {
        if (record.owner != _ownerId)
            throw StateError(QStringLiteral("SQLite yolu başka bir owner tarafından kapanış bekliyor (")
                             + databaseHandleRoleName(record.role)
                             + QStringLiteral("); yeni owner açılamaz."));
    }
}

} // namespace orvel
