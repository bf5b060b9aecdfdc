#include "core/database/handle/app_database.h"

#include "core/database/admission/database_admission.h"
#include "core/database/files/database_files.h"
#include "core/database/handle/app_database_state.h"
#include "core/database/handle/database_restorer.h"
#include "core/errors/cleanup_failure.h"
#include "core/platform/app_runtime.h"
#include "core/platform/private_directory.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace orvel {
namespace {

constexpr int kBusyTimeoutMilliseconds = 5000;

const QString kWalCompanionsGone = QStringLiteral(
    "Veritabanının günlük dosyaları (-wal, -shm) başka bir program tarafından silindi; başka bir "
    "işlemin yazdıklarını ezmemek için işlem yapılmadı. Uygulamayı yeniden başlatın.");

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

// The database, its journal files and its restore lease are the user's alone, also when an
// older version or another program left them readable by others. SQLite gives a new -wal and
// -shm the rights of the database file, so tightening it first keeps them private from the start.
void keepDatabaseFilesPrivate(const QString &path)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".restore-lease")})
        ensurePrivateFile(path + suffix);
}

} // namespace

AppDatabase::AppDatabase(DatabaseSchema schema, bool singleInstance)
    : _state(std::make_unique<AppDatabaseState>(std::move(schema), singleInstance))
{
}

AppDatabase::~AppDatabase() = default;

std::shared_ptr<SqlConnection> AppDatabase::open()
{
    return _state->open();
}

void AppDatabase::_read(const std::function<void(SqlConnection &)> &action)
{
    _state->read(action);
}

void AppDatabase::_exclusive(const std::function<void(SqlConnection &)> &action)
{
    _state->exclusive(action);
}

void AppDatabase::close()
{
    MaintenanceScope maintenance(*_state);
    _state->closeConnections();
}

QString AppDatabase::databaseFilePath()
{
    _state->open();
    return _state->resolveDatabasePath();
}

qint64 AppDatabase::restoreGeneration() const
{
    return _state->restoreGeneration.load();
}

void AppDatabase::acquireOwnerLease()
{
    _state->acquireOwnerLease();
}

void AppDatabase::createConsistentBackup(const QString &targetPath)
{
    _state->createConsistentBackup(targetPath);
}

void AppDatabase::restoreFromBackup(const QString &backupPath,
                                    const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    DatabaseRestorer(*_state).restoreFromBackup(backupPath, observation);
}

bool AppDatabase::recoverFailedRestore(const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    return DatabaseRestorer(*_state).recoverFailedRestore(observation);
}

AppDatabaseState::AppDatabaseState(DatabaseSchema schema, bool singleInstance)
    : schema(std::move(schema)), singleInstance(singleInstance)
{
}

AppDatabaseState::~AppDatabaseState() = default;

QString AppDatabaseState::defaultDatabasePath() const
{
    return QDir(AppRuntime::supportDirectory()).filePath(QStringLiteral("orvel.sqlite"));
}

QString AppDatabaseState::resolveDatabasePath()
{
    {
        std::lock_guard lock(mutex);
        if (databasePath)
            return *databasePath;
    }
    const QString path = defaultDatabasePath();
    std::lock_guard lock(mutex);
    if (!databasePath)
        databasePath = path;
    return *databasePath;
}

AppDatabaseState::ConnectionPtr AppDatabaseState::open()
{
    if (connections.anyInDoubt())
        throw StateError(QStringLiteral(
            "SQLite kapanış sonucu belirsiz; yeniden açma/kaynak değişimi engellendi."));
    std::unique_lock lock(mutex);
    if (pendingRestoreRecovery)
        throw StateError(QStringLiteral("Geri yükleme henüz doğrulanmadı; önce kurtarma denetlenmeli."));
    if (database) {
        if (database->isOpen())
            return database;
        throw StateError(QStringLiteral("Veritabanı bağlantısı kapalı."));
    }
    if (opening.valid()) {
        const auto shared = opening;
        lock.unlock();
        return shared.get();
    }
    // This caller runs the opening; callers that arrive meanwhile wait for its result.
    std::promise<ConnectionPtr> promise;
    opening = promise.get_future().share();
    const quint64 serial = ++openingSerial;
    lock.unlock();
    const auto finish = [&] {
        std::lock_guard relock(mutex);
        if (openingSerial == serial)
            opening = {};
    };
    try {
        ConnectionPtr connection = openInternal();
        promise.set_value(connection);
        finish();
        return connection;
    } catch (...) {
        promise.set_exception(std::current_exception());
        finish();
        throw;
    }
}

AppDatabaseState::ConnectionPtr AppDatabaseState::openInternal()
{
    const QString path = defaultDatabasePath();
    {
        std::lock_guard lock(mutex);
        databasePath = path;
    }
    connections.assertNoForeignFailedOwner(path);
    const QString directory = QFileInfo(path).absolutePath();
    ensurePrivateDirectory(directory);
    keepDatabaseFilesPrivate(path);
    // A restore interrupted by a crash puts its safety copy back before anything reads.
    if (ConnectionPtr recovered = DatabaseRestorer(*this).recoverInterruptedRestore(path)) {
        keepDatabaseFilesPrivate(path);
        std::lock_guard lock(mutex);
        database = recovered;
        recoveryDatabase.reset();
        return recovered;
    }
    ConnectionPtr connection;
    withSharedAdmission(path, [&] { connection = openAtPath(path, true); });
    keepDatabaseFilesPrivate(path);
    walCompanions.watch(connection, path);
    std::lock_guard lock(mutex);
    database = connection;
    return connection;
}

SqlOpenOptions AppDatabaseState::connectionOptions(SqlOpenMode mode, bool singleInstance)
{
    SqlOpenOptions options;
    options.mode = mode;
    options.singleInstance = singleInstance;
    // Before any pragma: even the journal mode waits for another process's lock.
    options.busyTimeoutMilliseconds = kBusyTimeoutMilliseconds;
    return options;
}

AppDatabaseState::ConnectionPtr AppDatabaseState::openAtPath(const QString &path,
                                                             bool takePreMigrationCopy)
{
    SqlOpenOptions options = connectionOptions(SqlOpenMode::readWriteCreate, singleInstance);
    options.version = schema.version;
    options.onConfigure = [prepare = schema.onPrepare](SqlConnection &connection) {
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        useWalJournal(connection);
        connection.query(QStringLiteral("PRAGMA synchronous = NORMAL"));
        connection.query(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(AppDatabase::kAutocheckpointPages));
        connection.query(QStringLiteral("PRAGMA temp_store = MEMORY"));
        connection.query(QStringLiteral("PRAGMA cache_size = -8000"));
        if (prepare && connection.userVersion() > 0)
            prepare(connection);
    };
    options.onCreate = schema.onCreate;
    options.onUpgrade = schema.onUpgrade;
    if (takePreMigrationCopy) {
        // The layer calls this under the exclusive lock, once the version read there
        // shows the file still needs the upgrade: only one process takes the copy.
        options.onUpgrade = [this, path, upgrade = schema.onUpgrade](SqlConnection &connection,
                                                                    int oldVersion, int newVersion) {
            createPreMigrationBackupIfNeeded(path);
            if (upgrade)
                upgrade(connection, oldVersion, newVersion);
        };
    }
    options.onOpen = schema.onOpen;
    return SqlDatabaseFactory::open(path, options);
}

AppDatabaseState::ConnectionPtr AppDatabaseState::openReadDatabase()
{
    {
        std::lock_guard lock(mutex);
        if (readDatabase)
            return readDatabase;
    }
    open();
    const QString path = resolveDatabasePath();
    ConnectionPtr connection =
        SqlDatabaseFactory::open(path, connectionOptions(SqlOpenMode::readOnly, false));
    try {
        connection->execute(QStringLiteral("PRAGMA query_only = ON"));
        connection->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        connection->execute(QStringLiteral("PRAGMA cache_size = -8000"));
    } catch (...) {
        try {
            closeOwned(connection, path);
        } catch (...) {
            // The pragma's failure is the one the caller needs.
        }
        throw;
    }
    std::lock_guard lock(mutex);
    readDatabase = connection;
    return connection;
}

AppDatabaseState::ConnectionPtr AppDatabaseState::currentDatabase() const
{
    std::lock_guard lock(mutex);
    return database;
}

AppDatabaseState::ConnectionPtr AppDatabaseState::currentReadDatabase() const
{
    std::lock_guard lock(mutex);
    return readDatabase;
}

void AppDatabaseState::exclusive(const ConnectionAction &action)
{
    runOnCurrentFile(
        [&] {
            // The opening takes the shared lease itself around creation and migration,
            // and before that may need the exclusive one to recover an interrupted
            // restore; so it runs before this operation's own shared lease is taken.
            if (!currentDatabase())
                open();
        },
        [&](ConnectionPtr &replaced, const std::optional<quint64> &stamp) {
            std::lock_guard write(writeLock);
            if (!currentDatabase())
                return LeasedTry::databaseGone;
            const ConnectionPtr connection = open();
            if (writerFile.hasMoved(connection, stamp)) {
                replaced = connection;
                return LeasedTry::fileReplaced;
            }
            if (walCompanionsLeft(connection, stamp))
                throw StateError(kWalCompanionsGone);
            action(*connection);
            return LeasedTry::ran;
        });
}

void AppDatabaseState::read(const ConnectionAction &action)
{
    runOnCurrentFile(
        [&] {
            {
                std::lock_guard lock(mutex);
                if (pendingRestoreRecovery)
                    throw StateError(
                        QStringLiteral("Geri yükleme doğrulanmadan veritabanı okunamaz."));
            }
            open();
        },
        [&](ConnectionPtr &replaced, const std::optional<quint64> &stamp) {
            ConnectionPtr connection = currentReadDatabase();
            if (!connection) {
                std::lock_guard write(writeLock);
                connection = openReadDatabase();
            }
            std::lock_guard read(readLock);
            if (connection != currentReadDatabase())
                return LeasedTry::databaseGone;
            if (readerFile.hasMoved(connection, stamp)) {
                replaced = connection;
                return LeasedTry::fileReplaced;
            }
            // The reader shares the writer's index: what the writer has open counts. Another
            // thread may be inside the writer meanwhile, so its checks ask nothing of SQLite.
            if (walCompanionsLeft(currentDatabase(), stamp))
                throw StateError(kWalCompanionsGone);
            action(*connection);
            return LeasedTry::ran;
        });
}

bool AppDatabaseState::walCompanionsLeft(const ConnectionPtr &writer, const std::optional<quint64> &stamp)
{
    return writer && writer->isOpen() && !writerFile.hasMoved(writer, stamp)
        && walCompanions.haveLeft(writer, resolveDatabasePath(), stamp);
}

void AppDatabaseState::runOnCurrentFile(
    const std::function<void()> &prepare,
    const std::function<LeasedTry(ConnectionPtr &, const std::optional<quint64> &)> &body)
{
    const MaintenanceGate::Operation operation(gate);
    bool reopened = false;
    for (;;) {
        prepare();
        LeasedTry outcome = LeasedTry::databaseGone;
        ConnectionPtr replaced;
        // Under the shared lease no restore can replace the file, so what the body's
        // check finds holds until its action ends.
        withSharedAdmission(resolveDatabasePath(),
                            [&](std::optional<quint64> stamp) { outcome = body(replaced, stamp); });
        if (outcome == LeasedTry::ran)
            return;
        if (outcome == LeasedTry::fileReplaced) {
            // A restore of another process replaced the file: writes on the old
            // connection would land in a file that is deleted. The file now at the
            // path is opened instead; with none there, an empty new database would
            // stand in for the user's data, so the operation fails.
            if (reopened || !QFileInfo::exists(resolveDatabasePath()))
                throw StateError(QStringLiteral(
                    "Veritabanı dosyası başka bir işlem tarafından değiştirildi."));
            dropReplacedDatabase(replaced);
            reopened = true;
        }
    }
}

void AppDatabaseState::dropReplacedDatabase(const ConnectionPtr &replaced)
{
    std::lock_guard write(writeLock);
    std::lock_guard read(readLock);
    ConnectionPtr writer;
    ConnectionPtr reader;
    {
        std::lock_guard lock(mutex);
        if (replaced != database && replaced != readDatabase)
            return; // another operation has dropped it already
        writer = database;
        reader = readDatabase;
    }
    // Both connections have the old file open. SQLite sees that it moved and leaves
    // the companion files at the path, which belong to the new file, alone.
    connections.closeEach({reader, writer}, [&](const ConnectionPtr &connection) { closeOwned(connection); });
    std::lock_guard lock(mutex);
    readDatabase.reset();
    database.reset();
}

void AppDatabaseState::closeConnections()
{
    std::shared_future<ConnectionPtr> awaited;
    quint64 awaitedSerial;
    {
        std::lock_guard lock(mutex);
        awaited = opening;
        awaitedSerial = openingSerial;
    }
    if (awaited.valid()) {
        try {
            awaited.get();
        } catch (...) {
            // A failed opening leaves nothing to close.
        }
    }
    std::vector<ConnectionPtr> collected;
    {
        std::lock_guard lock(mutex);
        collected = {readDatabase, database};
        if (pendingRestoreRecovery) {
            collected.push_back(pendingRestoreRecovery->previous);
            collected.push_back(pendingRestoreRecovery->candidate);
        }
        collected.push_back(recoveryDatabase);
    }
    for (const ConnectionPtr &failed : connections.failedConnections())
        collected.push_back(failed);
    connections.closeEach(collected, [&](const ConnectionPtr &connection) { closeOwned(connection); });
    restoreLease.release();
    std::lock_guard lock(mutex);
    const auto wasCollected = [&](const ConnectionPtr &connection) {
        return std::find(collected.begin(), collected.end(), connection) != collected.end();
    };
    if (wasCollected(readDatabase))
        readDatabase.reset();
    if (wasCollected(database))
        database.reset();
    if (wasCollected(recoveryDatabase))
        recoveryDatabase.reset();
    if (awaited.valid() && openingSerial == awaitedSerial)
        opening = {};
    for (const auto &admission : admissions)
        admission.second->closeHeld();
}

std::shared_ptr<DatabaseAdmission> AppDatabaseState::admissionFor(const QString &path)
{
    std::lock_guard lock(mutex);
    auto &slot = admissions[canonicalDatabasePath(path)];
    if (!slot)
        slot = std::make_shared<DatabaseAdmission>(path);
    return slot;
}

void AppDatabaseState::withSharedAdmission(const QString &path, const std::function<void()> &action)
{
    withSharedAdmission(path, [&](std::optional<quint64>) { action(); });
}

void AppDatabaseState::withSharedAdmission(const QString &path,
                                           const std::function<void(std::optional<quint64>)> &action)
{
    std::shared_ptr<DatabaseAdmission> admission;
    bool ownFile = false;
    {
        std::unique_lock lock(mutex);
        // Nearly every call names the database itself; its canonical form is kept.
        if (path != admittedPath) {
            lock.unlock();
            QString computed = canonicalDatabasePath(path);
            lock.lock();
            admittedPath = path;
            admittedCanonicalPath = std::move(computed);
        }
        const QString canonical = admittedCanonicalPath;
        if (!restoreLease.covers(canonical)) {
            auto &slot = admissions[canonical];
            if (!slot)
                slot = std::make_shared<DatabaseAdmission>(path);
            admission = slot;
        }
        // The database's own lease stays at its path, so its file is kept open; the lease
        // files of copies and backups are removed with them, so theirs is not.
        ownFile = databasePath && path == *databasePath;
    }
    if (admission && ownFile)
        admission->runHeld(action);
    else if (admission)
        admission->runRoot([&] { action(std::nullopt); });
    else
        action(std::nullopt); // the exclusive lease this handle holds covers the operation
}

void AppDatabaseState::acquireRestoreLease(const QString &databasePath)
{
    restoreLease.acquire(canonicalDatabasePath(databasePath), admissionFor(databasePath)->leaseFilePath());
}

void AppDatabaseState::acquireOwnerLease()
{
    const QString path = defaultDatabasePath();
    {
        std::lock_guard lock(mutex);
        if (!databasePath)
            databasePath = path;
    }
    connections.assertNoForeignFailedOwner(path);
    admissionFor(path);
}

void AppDatabaseState::closeOwned(const ConnectionPtr &connection, const std::optional<QString> &path,
                                  std::optional<DatabaseHandleRole> role)
{
    std::optional<QString> canonical;
    {
        std::lock_guard lock(mutex);
        const auto &pending = pendingRestoreRecovery;
        const bool previous = pending && connection == pending->previous;
        const bool candidate = pending && connection == pending->candidate;
        const std::optional<QString> pendingPath =
            pending ? std::optional<QString>(pending->databasePath) : std::nullopt;
        const std::optional<QString> effectivePath =
            path                                                        ? path
            : previous || candidate                                     ? pendingPath
            : connection == recoveryDatabase && pendingPath.has_value() ? pendingPath
                                                                        : databasePath;
        if (effectivePath)
            canonical = canonicalDatabasePath(*effectivePath);
        if (!role) {
            role = connection == database           ? DatabaseHandleRole::primary
                 : connection == readDatabase     ? DatabaseHandleRole::read
                 : connection == recoveryDatabase ? DatabaseHandleRole::recovery
                 : previous                       ? DatabaseHandleRole::previous
                 : candidate                      ? DatabaseHandleRole::candidate
                                                  : DatabaseHandleRole::verifier;
        }
    }
    // Its close would otherwise put the frames of a log that left the path over the file,
    // and delete the log another process now writes at that path.
    if (*role == DatabaseHandleRole::primary && walCompanionsLeft(connection))
        connection->skipCheckpointOnClose();
    connections.close(connection, canonical, *role);
}

void AppDatabaseState::runWithOwnedClose(const std::function<void()> &action,
                                         const ConnectionPtr &connection, const QString &path,
                                         DatabaseHandleRole role)
{
    runWithCleanup(action, [&] { closeOwned(connection, path, role); });
}

} // namespace orvel
