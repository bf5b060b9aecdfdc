#pragma once

#include "core/database/handle/database_handle_role.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/database/schema/database_schema.h"
#include "core/database/admission/local_database_process_admission_backend.h"
#include "core/database/restore/restore_intent.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_database_factory.h"
#include "core/platform/file_lock.h"
#include "core/utils/fifo_mutex.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <type_traits>

namespace orvel {

class DatabaseAdmission;

// The owner of the application's database file "orvel.sqlite" in the support
// directory. Safe to call from any thread. Writes (and reads that must see the
// writer's state) go through exclusive(), plain reads through read() on a separate
// read-only connection. Every operation holds a shared lock on the lease file beside
// the database, so a restore in another process never runs under it.
//
// An action must not call read, exclusive, close or a backup of the same handle, nor
// keep the connection after it returns: the locks are not re-entrant.
class AppDatabase {
public:
    explicit AppDatabase(DatabaseSchema schema, bool singleInstance = true);
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // The writer connection; concurrent callers share one opening.
    std::shared_ptr<SqlConnection> open();

    // Runs `action` with the read-only connection and returns its result.
    template <class Action>
    auto read(Action &&action) -> std::invoke_result_t<Action &, SqlConnection &>;
    // Runs `action` with the writer connection, one action at a time in the process,
    // and returns its result. Opens no transaction.
    template <class Action>
    auto exclusive(Action &&action) -> std::invoke_result_t<Action &, SqlConnection &>;

    // Waits for the operations in flight, then closes every connection; a later call
    // opens the file again from the start.
    void close();

    // Opens the database when needed and returns the path of its file.
    QString databaseFilePath();
    // Rises by one whenever a restore replaces the file.
    qint64 restoreGeneration() const { return _restoreGeneration.load(); }

    // Marks this handle as holder of its file at the process backend; opens nothing.
    DatabaseProcessLease acquireOwnerLease();

    // Writes a verified, consistent copy of the database to `targetPath`.
    void createConsistentBackup(const QString &targetPath);

    // Replaces the live database with the backup at `backupPath`, re-bound as a new
    // installation. Returns once the backup is live; fails otherwise, `observation`
    // telling whether the previous database is in place. One observation per attempt.
    void restoreFromBackup(const QString &backupPath,
                           const std::shared_ptr<DatabaseRestoreObservation> &observation);
    // After a restore that ended uncertain: puts the safety copy back. True when it
    // did; false when there was nothing to do or the attempt failed (it may be repeated).
    bool recoverFailedRestore(const std::shared_ptr<DatabaseRestoreObservation> &observation);

private:
    using ConnectionAction = std::function<void(SqlConnection &)>;
    using ConnectionPtr = std::shared_ptr<SqlConnection>;

    // How one try of an operation under the shared lease ended.
    enum class LeasedTry {
        ran,          // the action ran
        databaseGone, // another operation closed the connections meanwhile: try again
        fileReplaced, // the writer connection has a file open that another process replaced
    };

    void _read(const ConnectionAction &action);
    void _exclusive(const ConnectionAction &action);
    void _runOperation(const std::function<void()> &operation);
    // Runs `prepare`, then `body` under the shared lease of the database path, again as
    // long as `body` finds the connections gone. When `body` finds its connection on a
    // file no longer at the path (and names it), closes the connections so the next try
    // opens the file now there; a second such finding, or no file at the path, fails.
    void _runOnCurrentFile(const std::function<void()> &prepare,
                           const std::function<LeasedTry(ConnectionPtr &replaced)> &body);
    void _dropReplacedDatabase(const ConnectionPtr &replaced);
    ConnectionPtr _currentDatabase() const;
    ConnectionPtr _currentReadDatabase() const;
    void _beginMaintenance();
    void _endMaintenance();

    QString _defaultDatabasePath() const;
    QString _resolveDatabasePath();
    ConnectionPtr _openInternal();
    // The writer connection on `path`; with `takePreMigrationCopy`, an upgrade first
    // writes the verified safety copy of the older file, inside the transaction that
    // decides on the upgrade, so two processes opening one file take one copy.
    ConnectionPtr _openAtPath(const QString &path, bool takePreMigrationCopy = false);
    // Options of every connection the handle opens: its busy time-out comes first.
    static SqlOpenOptions _connectionOptions(SqlOpenMode mode, bool singleInstance);
    ConnectionPtr _openReadDatabase();
    void _closeConnections();

    void _withSharedAdmission(const QString &path, const std::function<void()> &action);
    void _closeOwnedDatabase(const ConnectionPtr &connection,
                             const std::optional<QString> &path = std::nullopt,
                             std::optional<DatabaseHandleRole> role = std::nullopt);
    void _runWithOwnedClose(const std::function<void()> &action, const ConnectionPtr &connection,
                            const QString &path, DatabaseHandleRole role);
    bool _hasFailedCloseForPath(const QString &path) const;
    bool _hasFailedCloseForAnyPath(const std::vector<QString> &paths) const;
    void _assertNoForeignFailedOwner(const QString &path) const;

    // Backups (app_database_backup.cpp).
    void _createPreMigrationBackupIfNeeded(const QString &databasePath);
    void _createVerifiedVacuumSnapshot(SqlConnection &connection, const QString &targetPath);
    void _verifyBackupSnapshot(const QString &path);
    void _copyLegacySqliteSnapshot(const QString &databasePath, const QString &temporaryPath);
    void _writeBackupSnapshot(const QString &databasePath, const QString &temporaryPath,
                              const QString &libraryVersion);

    // A swap of the live file that is not yet confirmed.
    struct PendingRestoreRecovery {
        std::shared_ptr<DatabaseRestoreObservation> observation;
        QString databasePath;
        qint64 generation;
        ConnectionPtr previous;
        RestoreIntent intent;
        ConnectionPtr candidate;
    };

    // Restores (app_database_restore.cpp).
    void _restoreFromBackupLocked(const QString &backupPath,
                                  const std::shared_ptr<DatabaseRestoreObservation> &observation);
    void _swapInBackup(const QString &backupPath, const QString &databasePath,
                       const std::shared_ptr<DatabaseRestoreObservation> &observation);
    void _rollBackExchange(const QString &backupPath, const QString &databasePath,
                           const QString &displacedPath, bool previousMoved, bool liveTouched,
                           const std::exception_ptr &error);
    bool _recoverFailedRestoreLocked(const std::shared_ptr<DatabaseRestoreObservation> &observation);
    void _createIncomingRestoreSnapshot(const QString &backupPath, const QString &incomingPath);
    static void _rebindRestoredInstallation(SqlConnection &connection);
    ConnectionPtr _restoreVerifiedSafetyCopy(const RestoreIntent &intent);
    // The safety copy's digest and before-open check.
    void _verifySafetyCopy(const RestoreIntent &intent);
    ConnectionPtr _putSafetyCopyInPlace(const RestoreIntent &intent);
    // Puts the database that the interrupted restore replaced back at its path, when it
    // passes the before-open check; otherwise throws `safetyCopyError`.
    ConnectionPtr _restorePreviousDatabase(const RestoreIntent &intent,
                                           const std::exception_ptr &safetyCopyError);
    // Checks the file now at `database`, opens it as the recovery connection and checks it open.
    ConnectionPtr _openRecoveredDatabase(const QString &database);
    void _verifyRestoreDatabaseBeforeOpen(const QString &path);
    static void _verifyOpenDatabase(SqlConnection &connection);
    ConnectionPtr _recoverInterruptedRestore(const QString &databasePath);
    void _recoverLeftoverDisplacedFile(const QString &databasePath);
    void _closeForRecovery(const PendingRestoreRecovery &pending);
    void _publishRestoreIntent(const RestoreIntent &intent);
    void _retireRestoreIntent(const RestoreIntent &intent, const std::function<void()> &check);
    void _acquireRestoreLease(const QString &databasePath);
    void _releaseRestoreLease();
    void _releaseRestoreLeaseAfterCommit() { _releaseRestoreLease(); }
    bool _hasUncertainCloseForPath(const QString &path) const;
    bool _hasUncertainCloseForAnyPath(const std::vector<QString> &paths) const;

    const DatabaseSchema _schema;
    const bool _singleInstance;
    const quint64 _ownerId; // this handle's identity in the process-wide registries

    // Guards every field below that is not a lock or atomic.
    mutable std::mutex _stateMutex;
    std::condition_variable _stateChanged;

    std::optional<QString> _databasePath;
    ConnectionPtr _database;
    ConnectionPtr _readDatabase;
    std::shared_future<ConnectionPtr> _opening;
    quint64 _openingSerial = 0;
    std::atomic<qint64> _restoreGeneration{0};

    FifoMutex _writeLock;
    FifoMutex _readLock;
    FifoMutex _backupLock;

    std::map<QString, std::shared_ptr<DatabaseAdmission>> _admissions;
    QString _admittedPath;          // the path of the last shared admission...
    QString _admittedCanonicalPath; // ...and its canonical form
    int _operationsInFlight = 0;
    bool _maintenanceActive = false;

    std::set<ConnectionPtr> _uncertainCloses;
    std::map<ConnectionPtr, std::optional<QString>> _failedCloses;
    std::map<ConnectionPtr, std::optional<QString>> _uncertainClosePaths;

    std::optional<PendingRestoreRecovery> _pendingRestoreRecovery;
    ConnectionPtr _recoveryDatabase;

    bool _holdsRestoreLease = false;
    std::optional<QString> _restoreLeasePath;
    std::optional<FileLock> _restoreLeaseFile;
    std::optional<DatabaseMaintenanceLease> _maintenanceLease;
};

template <class Action>
auto AppDatabase::read(Action &&action) -> std::invoke_result_t<Action &, SqlConnection &>
{
    using Result = std::invoke_result_t<Action &, SqlConnection &>;
    if constexpr (std::is_void_v<Result>) {
        _read([&](SqlConnection &connection) { action(connection); });
    } else {
        std::optional<Result> result;
        _read([&](SqlConnection &connection) { result.emplace(action(connection)); });
        return std::move(*result);
    }
}

template <class Action>
auto AppDatabase::exclusive(Action &&action) -> std::invoke_result_t<Action &, SqlConnection &>
{
    using Result = std::invoke_result_t<Action &, SqlConnection &>;
    if constexpr (std::is_void_v<Result>) {
        _exclusive([&](SqlConnection &connection) { action(connection); });
    } else {
        std::optional<Result> result;
        _exclusive([&](SqlConnection &connection) { result.emplace(action(connection)); });
        return std::move(*result);
    }
}

} // namespace orvel
