#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/handle/connection_registry.h"
#include "core/database/handle/database_handle_role.h"
#include "core/database/handle/maintenance_gate.h"
#include "core/database/handle/moved_file_check.h"
#include "core/database/handle/restore_lease.h"
#include "core/database/handle/wal_companion_watch.h"
#include "core/database/restore/restore_intent.h"
#include "core/database/sqlite/sql_database_factory.h"
#include "core/utils/fifo_mutex.h"

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <optional>

namespace orvel {

class DatabaseAdmission;
class DatabaseRestoreObservation;

// A swap of the live file that is not yet confirmed.
struct PendingRestoreRecovery {
    std::shared_ptr<DatabaseRestoreObservation> observation;
    QString databasePath;
    qint64 generation;
    std::shared_ptr<SqlConnection> previous;
    RestoreIntent intent;
    std::shared_ptr<SqlConnection> candidate;
};

// What AppDatabase holds and does behind its public operations: the opening, the
// operation gate, the connections with the record of their closes, the shared
// admissions, the restore lease and the backups. Restores are the DatabaseRestorer's.
class AppDatabaseState {
public:
    using ConnectionPtr = std::shared_ptr<SqlConnection>;
    using ConnectionAction = std::function<void(SqlConnection &)>;

    AppDatabaseState(DatabaseSchema schema, bool singleInstance);
    ~AppDatabaseState();

    // The writer connection; concurrent callers share one opening.
    ConnectionPtr open();
    void read(const ConnectionAction &action);
    void exclusive(const ConnectionAction &action);
    // Inside maintenance: closes every connection the handle has and the restore lease.
    void closeConnections();
    QString resolveDatabasePath();
    void acquireOwnerLease();

    // The writer connection on `path`; with `takePreMigrationCopy`, an upgrade first
    // writes the verified safety copy of the older file, inside the transaction that
    // decides on the upgrade, so two processes opening one file take one copy.
    ConnectionPtr openAtPath(const QString &path, bool takePreMigrationCopy = false);
    // Options of every connection the handle opens: its busy time-out comes first.
    static SqlOpenOptions connectionOptions(SqlOpenMode mode, bool singleInstance);

    // Runs `action` under the shared admission of the file at `path`, or directly when
    // this handle's restore lease covers that file. The stamped form gives the action the
    // stamp of the watch on the database's own files (nothing for other files, or where
    // the watch cannot tell), for MovedFileCheck and WalCompanionWatch.
    void withSharedAdmission(const QString &path, const std::function<void()> &action);
    void withSharedAdmission(const QString &path,
                             const std::function<void(std::optional<quint64> stamp)> &action);
    void acquireRestoreLease(const QString &databasePath);

    // Closes one of the handle's connections. Without a path or a role, both follow
    // from what the connection is to the handle (writer, reader, restore candidate...).
    void closeOwned(const ConnectionPtr &connection, const std::optional<QString> &path = std::nullopt,
                    std::optional<DatabaseHandleRole> role = std::nullopt);
    // Runs `action`, then closes the short-lived `connection` whatever the outcome.
    void runWithOwnedClose(const std::function<void()> &action, const ConnectionPtr &connection,
                           const QString &path, DatabaseHandleRole role);

    // Backups (app_database_backup.cpp).
    void createConsistentBackup(const QString &targetPath);
    void createVerifiedVacuumSnapshot(SqlConnection &connection, const QString &targetPath);
    void verifyBackupSnapshot(const QString &path);

    const DatabaseSchema schema;
    const bool singleInstance;

    // Guards the fields below up to the locks.
    mutable std::mutex mutex;
    std::optional<QString> databasePath;
    ConnectionPtr database;
    ConnectionPtr readDatabase;
    std::shared_future<ConnectionPtr> opening;
    quint64 openingSerial = 0;
    std::optional<PendingRestoreRecovery> pendingRestoreRecovery;
    ConnectionPtr recoveryDatabase; // opened on a restored safety copy at start-up
    std::map<QString, std::shared_ptr<DatabaseAdmission>> admissions; // by canonical path
    QString admittedPath;          // the path of the last shared admission...
    QString admittedCanonicalPath; // ...and its canonical form

    std::atomic<qint64> restoreGeneration{0};
    FifoMutex writeLock;
    FifoMutex readLock;
    FifoMutex backupLock;
    MaintenanceGate gate;
    ConnectionRegistry connections;
    RestoreLease restoreLease;
    WalCompanionWatch walCompanions;
    MovedFileCheck writerFile;
    MovedFileCheck readerFile;

private:
    // How one try of an operation under the shared lease ended.
    enum class LeasedTry {
        ran,          // the action ran
        databaseGone, // another operation closed the connections meanwhile: try again
        fileReplaced, // the connection has a file open that another process replaced
    };

    QString defaultDatabasePath() const;
    ConnectionPtr openInternal();
    ConnectionPtr openReadDatabase();
    ConnectionPtr currentDatabase() const;
    ConnectionPtr currentReadDatabase() const;
    std::shared_ptr<DatabaseAdmission> admissionFor(const QString &path);
    // Whether the -wal or -shm that `writer` uses left the path while its file stayed (a
    // file replaced whole is a restore's, which the operations follow on their own).
    bool walCompanionsLeft(const ConnectionPtr &writer, const std::optional<quint64> &stamp = std::nullopt);
    // Runs `prepare`, then `body` under the shared lease of the database path, again as
    // long as `body` finds the connections gone. When `body` finds its connection on a
    // file no longer at the path (and names it), closes the connections so the next try
    // opens the file now there; a second such finding, or no file at the path, fails.
    void runOnCurrentFile(const std::function<void()> &prepare,
                          const std::function<LeasedTry(ConnectionPtr &replaced,
                                                        const std::optional<quint64> &stamp)> &body);
    void dropReplacedDatabase(const ConnectionPtr &replaced);

    void createPreMigrationBackupIfNeeded(const QString &databasePath);
    void copyLegacySqliteSnapshot(const QString &databasePath, const QString &temporaryPath);
    void writeBackupSnapshot(const QString &databasePath, const QString &temporaryPath,
                             const QString &libraryVersion);
};

// Maintenance of one handle: once no operation is in flight, and under the write lock;
// operations that arrive meanwhile wait until it ends. Used by close, restore and
// failed-restore recovery.
class MaintenanceScope {
public:
    explicit MaintenanceScope(AppDatabaseState &state) : _maintenance(state.gate), _write(state.writeLock) {}

private:
    MaintenanceGate::Maintenance _maintenance;
    std::lock_guard<FifoMutex> _write;
};

} // namespace orvel
