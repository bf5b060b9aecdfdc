/*
 * Brings a database back after a restore that did not finish, either in the same process
 * (recoverFailedRestore, from the pending state in memory) or in a later one
 * (recoverInterruptedRestore, from the intent file). Both close old connections, put a verified
 * copy of the safety copy at the database path, open it, and only then remove the intent and
 * release the restore lease. The later process can also fall back to the previous database.
 * _state.mutex is held just for short reads and writes of the shared slots, not while files are
 * moved or connections closed.
 */
#include "core/database/handle/database_restorer.h"

#include "core/database/files/backup_names.h"
#include "core/database/files/database_checks.h"
#include "core/database/files/database_files.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/errors/cleanup_failure.h"
#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace orvel {

// The hash ties the file to the one the intent recorded, and the second check shows that its
// content is a usable database. Both refuse with StateError, the type on which
// recoverInterruptedRestore turns to the previous database.
void DatabaseRestorer::verifySafetyCopy(const RestoreIntent &intent)
{
    const QString safetyCopy = intent.backupPath();
    if (fileSha256(safetyCopy) != intent.sha256())
        throw StateError(QStringLiteral("Geri yükleme güvenlik yedeği doğrulanamadı."));
    verifyRestoreDatabaseBeforeOpen(safetyCopy);
}

DatabaseRestorer::ConnectionPtr DatabaseRestorer::restoreVerifiedSafetyCopy(const RestoreIntent &intent)
{
    verifySafetyCopy(intent);
    return putSafetyCopyInPlace(intent);
}

// Works on a copy, so the safety copy itself stays where it is and the whole step can be repeated.
// If the process stops between the two moves, the database path is empty, but the intent and the
// safety copy still lead the next recovery here again.
DatabaseRestorer::ConnectionPtr DatabaseRestorer::putSafetyCopyInPlace(const RestoreIntent &intent)
{
    const QString database = intent.databasePath();
    const QString safetyCopy = intent.backupPath();
    const QString stamp = fileStamp();
    const QString recovery = database + QStringLiteral(".recovery-") + stamp + QStringLiteral(".tmp");
    const QString setAside =
        database + QStringLiteral(".recovery-") + stamp + QStringLiteral(".unverified");
    // For a database x.db and stamp S the names are x.db.recovery-S.tmp and
    // x.db.recovery-S.unverified. Both must be free before anything is written, or files of
    // another attempt would be mixed in.
    if (hasDatabaseFiles(recovery) || hasDatabaseFiles(setAside))
        throw StateError(QStringLiteral("Kurtarma için benzersiz dosya konumu bulunamadı."));
    QFile source(safetyCopy);
    if (!source.copy(recovery))
        throw FileSystemError(QStringLiteral("Cannot copy file to '%1'").arg(recovery), safetyCopy,
                              int(source.error()), source.errorString());
    // The bytes must be on the disk before the file takes the database's name; otherwise a power
    // loss could leave that name on incomplete content.
    syncFile(recovery);
    // Hashes the copy rather than the source, which catches a short copy and a source that changed
    // after verifySafetyCopy read it.
    if (fileSha256(recovery) != intent.sha256())
        throw StateError(QStringLiteral("Geri yükleme güvenlik kopyası doğrulanamadı."));
    // What was at the database path is kept aside, never deleted.
    if (hasDatabaseFiles(database))
        moveDatabaseFiles(database, setAside);
    moveDatabaseFiles(recovery, database);
    return openRecoveredDatabase(database);
}

DatabaseRestorer::ConnectionPtr DatabaseRestorer::restorePreviousDatabase(const RestoreIntent &intent,
                                                                 const std::exception_ptr &safetyCopyError)
{
    // The exchange moves the previous database aside under this name before anything
    // takes its place; without it, the previous database never left the path.
    const QString database = intent.databasePath();
    // Has the same form as the displaced name in swapInBackup, which hands its stamp to the
    // intent.
    const QString displaced =
        database + QStringLiteral(".restore-") + intent.nonce() + QStringLiteral(".previous");
    const bool displacedExists = hasDatabaseFiles(displaced);
    try {
        // The check comes before any move, so a file that is refused stays where it was found.
        verifyRestoreDatabaseBeforeOpen(displacedExists ? displaced : database);
    } catch (const StateError &) {
        // Neither file can be trusted: the safety copy's failure is the one to report.
        std::rethrow_exception(safetyCopyError);
    }
    if (displacedExists) {
        const QString setAside = database + QStringLiteral(".recovery-") + fileStamp()
                               + QStringLiteral(".unverified");
        if (hasDatabaseFiles(setAside))
            throw StateError(QStringLiteral("Kurtarma için benzersiz dosya konumu bulunamadı."));
        // What stands at the path (an unfinished restored file) is kept aside, never deleted.
        if (hasDatabaseFiles(database))
            moveDatabaseFiles(database, setAside);
        moveDatabaseFiles(displaced, database);
    }
    return openRecoveredDatabase(database);
}

// Expects the recovered files to stand at the path already. They are checked read-only first,
// because openAtPath may write to them.
DatabaseRestorer::ConnectionPtr DatabaseRestorer::openRecoveredDatabase(const QString &database)
{
    verifyRestoreDatabaseBeforeOpen(database);
    const ConnectionPtr connection = _state.openAtPath(database);
    {
        // Stored before the check, so the connection can still be found if it fails the check and
        // then cannot be closed.
        std::lock_guard lock(_state.mutex);
        _state.recoveryDatabase = connection;
    }
    try {
        verifyOpenDatabase(*connection);
    } catch (...) {
        // The slot is emptied only after the close: if closeOwned throws, the reset is not reached
        // and a later recovery finds the connection there.
        rethrowAfterCleanup(std::current_exception(), [&] {
            if (connection->isOpen())
                _state.closeOwned(connection, database, DatabaseHandleRole::recovery);
            std::lock_guard lock(_state.mutex);
            _state.recoveryDatabase.reset();
        });
    }
    return connection;
}

// Returns false, with nothing changed, unless the pending recovery belongs to this observation,
// its outcome is still uncertain and no restore has completed since. A recovery recorded at
// generation 4 is refused once the counter stands at 5. False is also the answer when the recovery
// itself fails.
bool DatabaseRestorer::recoverFailedRestore(
    const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    // restoreFromBackup takes the same lock, so no restore of this handle can replace the pending
    // recovery between the check and its use.
    std::lock_guard backup(_state.backupLock);
    {
        std::lock_guard lock(_state.mutex);
        if (!_state.pendingRestoreRecovery || _state.pendingRestoreRecovery->observation != observation
            || observation->outcome() != DatabaseRestoreOutcome::uncertain
            || _state.pendingRestoreRecovery->generation != _state.restoreGeneration.load())
            return false;
    }
    const MaintenanceScope maintenance(_state);
    return recoverUnderLocks(observation);
}

void DatabaseRestorer::closeForRecovery(const PendingRestoreRecovery &pending)
{
    std::vector<ConnectionPtr> connections;
    {
        std::lock_guard lock(_state.mutex);
        // One connection can stand in several of these slots, for instance as candidate and as
        // database after a rollback, and some may be null. closeEach copes with both.
        connections = {pending.previous, pending.candidate, _state.recoveryDatabase, _state.database,
                       _state.readDatabase};
    }
    // A failed close throws from here, before the recovery has touched any file.
    _state.connections.closeEach(connections,
                                 [&](const ConnectionPtr &connection) { _state.closeOwned(connection); });
    std::lock_guard lock(_state.mutex);
    _state.database.reset();
    _state.readDatabase.reset();
    _state.opening = {};
}

bool DatabaseRestorer::recoverUnderLocks(
    const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    // Copied out so that the file work below can run without the mutex.
    const PendingRestoreRecovery pending = [&] {
        std::lock_guard lock(_state.mutex);
        return *_state.pendingRestoreRecovery;
    }();
    try {
        closeForRecovery(pending);
        // There are three cases. No intent on disk means its publication failed, so it is
        // published now. The same operation needs only the lease, because publishRestoreIntent
        // refuses an existing file. Another operation's intent is left alone and the answer is
        // false.
        const auto written = RestoreIntent::read(pending.databasePath);
        if (written && !written->sameOperation(pending.intent))
            return false;
        if (written)
            _state.acquireRestoreLease(pending.databasePath);
        else
            publishRestoreIntent(pending.intent);
        const ConnectionPtr connection = restoreVerifiedSafetyCopy(pending.intent);
        {
            // Recorded before the intent is retired, so the catch below can find and close the
            // connection if that fails.
            std::lock_guard lock(_state.mutex);
            _state.pendingRestoreRecovery->candidate = connection;
        }
        retireRestoreIntent(pending.intent, [&] { verifyOpenDatabase(*connection); });
        {
            // The slots change together under one lock, after the intent is gone: from here the
            // recovered connection is the live one and there is nothing left to recover.
            std::lock_guard lock(_state.mutex);
            _state.database = connection;
            _state.recoveryDatabase.reset();
            _state.pendingRestoreRecovery.reset();
        }
        observation->setOutcome(DatabaseRestoreOutcome::previousRestored);
        _state.restoreLease.release();
        return true;
    } catch (...) {
        // The pending recovery, the intent file and a lease already taken stay, so
        // the call can be repeated.
        ConnectionPtr candidate;
        {
            std::lock_guard lock(_state.mutex);
            if (_state.pendingRestoreRecovery)
                candidate = _state.pendingRestoreRecovery->candidate;
        }
        try {
            _state.connections.closeEach({candidate},
                                         [&](const ConnectionPtr &connection) { _state.closeOwned(connection); });
        } catch (...) {
            // Recorded as a failed close; the answer is false either way.
        }
        std::lock_guard lock(_state.mutex);
        _state.database.reset();
        return false;
    }
}

// Handles restores that left no intent but whose displaced file was not deleted. If verification
// throws, no leftover is removed.
void DatabaseRestorer::recoverLeftoverDisplacedFile(const QString &database)
{
    // Under the shared lease no restore of another process can displace a file of its
    // own while these are checked and removed.
    _state.withSharedAdmission(database, [&] {
        const QFileInfo info(database);
        const QString prefix = info.fileName() + QStringLiteral(".restore-");
        QFileInfoList leftovers;
        for (const QFileInfo &entry : QDir(info.absolutePath())
                                          .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            // For x.db this takes x.db.restore-S.previous but not x.db.restore-S.tmp. A companion
            // such as x.db.restore-S.previous-wal fails the suffix test, so each displaced
            // database is listed once.
            if (entry.fileName().startsWith(prefix) && entry.fileName().endsWith(QStringLiteral(".previous")))
                leftovers.append(entry);
        }
        if (leftovers.isEmpty())
            return;
        if (info.exists()) {
            verifyRestoreDatabaseBeforeOpen(database);
        } else {
            std::sort(leftovers.begin(), leftovers.end(), [](const QFileInfo &a, const QFileInfo &b) {
                return a.lastModified() > b.lastModified();
            });
            // The newest leftover is taken out of the list, so the deletion below spares it. With
            // files from 10:00 and 12:00, the one from 12:00 becomes the database and the other is
            // deleted.
            const QString newest = leftovers.takeFirst().absoluteFilePath();
            verifyRestoreDatabaseBeforeOpen(newest);
            moveDatabaseFiles(newest, database);
        }
        // A verified database stands at the path now, and what each leftover held is in
        // the pre-restore safety copy of its restore too; kept, the leftovers would make
        // every start check the whole database again.
        for (const QFileInfo &leftover : leftovers)
            deleteDatabaseFilesQuietly(leftover.absoluteFilePath());
    });
}

// Returns null when no intent exists, otherwise the open, verified connection. Throws when
// recovery is not possible.
DatabaseRestorer::ConnectionPtr DatabaseRestorer::recoverInterruptedRestore(const QString &database)
{
    const auto intent = RestoreIntent::read(database);
    if (!intent) {
        recoverLeftoverDisplacedFile(database);
        return nullptr;
    }
    // The id alone could be a reused one of the crashed process; the token decides.
    if (intent->isOwnedByThisProcess())
        throw StateError(QStringLiteral(
            "Geri yükleme bu uygulama oturumunda tamamlanmadı; açık kurtarma adımını kullanın"
            " veya uygulamayı yeniden başlatın."));
    _state.acquireRestoreLease(database);
    ConnectionPtr connection;
    try {
        // The first read happened without the lease, so another process may have finished or
        // replaced the operation in the meantime. Only a second read under the lease is binding.
        const auto again = RestoreIntent::read(database);
        if (!again || !again->sameOperation(*intent))
            throw StateError(QStringLiteral("Geri yükleme işlem kaydı değişti."));
        // An earlier attempt of this process may have left its connection in the slot. It must be
        // closed before the files under it are moved.
        ConnectionPtr earlier;
        {
            std::lock_guard lock(_state.mutex);
            earlier = _state.recoveryDatabase;
        }
        if (earlier && _state.connections.isInDoubt(earlier))
            throw StateError(
                QStringLiteral("Önceki kurtarma adayının kapanışı belirsiz; dosya değiştirilemez."));
        if (earlier && earlier->isOpen())
            _state.closeOwned(earlier, database, DatabaseHandleRole::recovery);
        {
            std::lock_guard lock(_state.mutex);
            _state.recoveryDatabase.reset();
        }
        std::exception_ptr safetyCopyError;
        try {
            verifySafetyCopy(*intent);
        } catch (const StateError &) {
            safetyCopyError = std::current_exception();
        }
        // A damaged safety copy leaves the previous database, which the restore never
        // deletes before it commits, as the way back.
        connection = safetyCopyError ? restorePreviousDatabase(*intent, safetyCopyError)
                                     : putSafetyCopyInPlace(*intent);
        retireRestoreIntent(*intent, [&] { verifyOpenDatabase(*connection); });
    } catch (...) {
        // Null here means the failure came before a connection was returned; openRecoveredDatabase
        // cleans up after its own failures.
        if (connection && connection->isOpen()) {
            try {
                _state.closeOwned(connection, database, DatabaseHandleRole::recovery);
            } catch (...) {
                // The recovery's own error is the one to report.
            }
        }
        {
            std::lock_guard lock(_state.mutex);
            const ConnectionPtr &recovery = _state.recoveryDatabase;
            // A connection still open, or with a failed close on record, stays in the slot and is
            // the earlier one of the next attempt.
            if (recovery && !recovery->isOpen() && !_state.connections.hasFailed(recovery))
                _state.recoveryDatabase.reset();
        }
        // While a handle may still be open on the database, the lease is kept so that no other
        // process starts work on the same files.
        if (!_state.connections.hasFailedCloseFor({database})) {
            try {
                _state.restoreLease.release();
            } catch (...) {
                // Left for the next attempt or close.
            }
        }
        throw;
    }
    _state.restoreLease.release();
    return connection;
}

} // namespace orvel
