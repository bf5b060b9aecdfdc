/*
 * Puts a verified database back at its path after a restore that failed in this process or was cut
 * off in another one, guided by the restore intent. One path serves a live handle under
 * maintenance, the other an intent found on disk, and the latter tidies displaced files when there
 * is no intent. Both take the restore lease before files move, prefer the hashed safety copy,
 * verify the opened result and retire the intent last, so an intent already written survives an
 * earlier failure. The connection under trial is kept in _recoveryDatabase, guarded by
 * _stateMutex, so that a later attempt can close it.
 */
#include "core/database/handle/app_database.h"

#include "core/database/files/backup_names.h"
#include "core/database/admission/database_admission_failure.h"
#include "core/database/files/database_checks.h"
#include "core/database/files/database_files.h"
#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace orvel {

// The hash comes first because a healthy database that is not the copy named by the intent could
// still pass the second check. A mismatch is a StateError, the type that
// _recoverInterruptedRestore answers by falling back on the previous database.
void AppDatabase::_verifySafetyCopy(const RestoreIntent &intent)
{
    const QString safetyCopy = intent.backupPath();
    if (fileSha256(safetyCopy) != intent.sha256())
        throw StateError(QStringLiteral("Geri yükleme güvenlik yedeği doğrulanamadı."));
    _verifyRestoreDatabaseBeforeOpen(safetyCopy);
}

// For the recovery inside a running process, where a bad safety copy ends the attempt. The
// start-up path calls the two steps separately, so it can choose another file between them.
AppDatabase::ConnectionPtr AppDatabase::_restoreVerifiedSafetyCopy(const RestoreIntent &intent)
{
    _verifySafetyCopy(intent);
    return _putSafetyCopyInPlace(intent);
}

// Works on a duplicate, so the safety copy stays where it is and the recovery can be repeated. For
// app.db and stamp S the duplicate is app.db.recovery-S.tmp, and the files now at the path go to
// app.db.recovery-S.unverified. Expects the safety copy to be verified already.
AppDatabase::ConnectionPtr AppDatabase::_putSafetyCopyInPlace(const RestoreIntent &intent)
{
    const QString database = intent.databasePath();
    const QString safetyCopy = intent.backupPath();
    const QString stamp = fileStamp();
    const QString recovery = database + QStringLiteral(".recovery-") + stamp + QStringLiteral(".tmp");
    const QString setAside =
        database + QStringLiteral(".recovery-") + stamp + QStringLiteral(".unverified");
    // Both names are checked before anything is written, so a clash leaves every file as it was.
    if (hasDatabaseFiles(recovery) || hasDatabaseFiles(setAside))
        throw StateError(QStringLiteral("Kurtarma için benzersiz dosya konumu bulunamadı."));
    QFile source(safetyCopy);
    if (!source.copy(recovery))
        throw FileSystemError(QStringLiteral("Cannot copy file to '%1'").arg(recovery), safetyCopy,
                              int(source.error()), source.errorString());
    syncFile(recovery);
    // The earlier check read the safety copy, not these bytes. Hashing the duplicate before the
    // moves means a bad copy never displaces what is at the database path.
    if (fileSha256(recovery) != intent.sha256())
        throw StateError(QStringLiteral("Geri yükleme güvenlik kopyası doğrulanamadı."));
    // What was at the database path is kept aside, never deleted.
    if (hasDatabaseFiles(database))
        moveDatabaseFiles(database, setAside);
    // Between the two moves no database stands at the path. The intent is still on disk then, so a
    // crash here leads the next start back into recovery, with a fresh stamp.
    moveDatabaseFiles(recovery, database);
    return _openRecoveredDatabase(database);
}

// The fallback when the safety copy fails its check. It picks the displaced file if there is one,
// otherwise the file still at the path, and verifies it before moving anything. Only a StateError
// from that check is replaced by safetyCopyError; other errors pass through as they are.
AppDatabase::ConnectionPtr AppDatabase::_restorePreviousDatabase(const RestoreIntent &intent,
                                                                 const std::exception_ptr &safetyCopyError)
{
    // The exchange moves the previous database aside under this name before anything
    // takes its place; without it, the previous database never left the path.
    const QString database = intent.databasePath();
    // With nonce N this gives app.db.restore-N.previous, the same pattern that
    // _recoverLeftoverDisplacedFile searches for.
    const QString displaced =
        database + QStringLiteral(".restore-") + intent.nonce() + QStringLiteral(".previous");
    const bool displacedExists = hasDatabaseFiles(displaced);
    try {
        _verifyRestoreDatabaseBeforeOpen(displacedExists ? displaced : database);
    } catch (const StateError &) {
        // Neither file can be trusted: the safety copy's failure is the one to report.
        std::rethrow_exception(safetyCopyError);
    }
    // Without a displaced file, the one just verified already stands at the path and nothing has
    // to move.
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
    return _openRecoveredDatabase(database);
}

// Checks the file before opening it and the connection afterwards. The connection is recorded in
// _recoveryDatabase between the two, so it can still be found if both the check and its close
// fail.
AppDatabase::ConnectionPtr AppDatabase::_openRecoveredDatabase(const QString &database)
{
    _verifyRestoreDatabaseBeforeOpen(database);
    const ConnectionPtr connection = _openAtPath(database);
    {
        std::lock_guard lock(_stateMutex);
        _recoveryDatabase = connection;
    }
    try {
        _verifyOpenDatabase(*connection);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (connection->isOpen()) {
            try {
                _closeOwnedDatabase(connection, database, DatabaseHandleRole::recovery);
            } catch (...) {
                // Carries both errors and leaves _recoveryDatabase set, because the file may still
                // be held; the reset below is reached only once the connection is closed.
                throw DatabaseAdmissionFailure(failure, std::current_exception());
            }
        }
        std::lock_guard lock(_stateMutex);
        _recoveryDatabase.reset();
        std::rethrow_exception(failure);
    }
    return connection;
}

// Returns false, with nothing changed, unless the pending recovery belongs to this observation,
// its outcome is still uncertain and no newer restore has raised the generation: a record of
// generation 3 is refused once the counter reads 4. These tests come before maintenance, so a
// stale request does not hold up other operations.
bool AppDatabase::recoverFailedRestore(
    const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    std::lock_guard backup(_backupLock);
    {
        std::lock_guard lock(_stateMutex);
        if (!_pendingRestoreRecovery || _pendingRestoreRecovery->observation != observation
            || observation->outcome() != DatabaseRestoreOutcome::uncertain
            || _pendingRestoreRecovery->generation != _restoreGeneration.load())
            return false;
    }
    _beginMaintenance();
    bool recovered = false;
    try {
        // Scoped to the try block, so the write lock is released before _endMaintenance on success
        // and on failure alike.
        std::lock_guard write(_writeLock);
        recovered = _recoverFailedRestoreLocked(observation);
    } catch (...) {
        _endMaintenance();
        throw;
    }
    _endMaintenance();
    return recovered;
}

// Closes each connection that could hold the database file before files are exchanged. One
// connection may fill several roles, such as candidate and _recoveryDatabase, so pointers are
// gathered without duplicates under the lock and closed after it is released.
void AppDatabase::_closeForRecovery(const PendingRestoreRecovery &pending)
{
    std::vector<ConnectionPtr> connections;
    {
        std::lock_guard lock(_stateMutex);
        for (const ConnectionPtr &connection :
             {pending.previous, pending.candidate, _recoveryDatabase, _database, _readDatabase}) {
            if (connection
                && std::find(connections.begin(), connections.end(), connection) == connections.end())
                connections.push_back(connection);
        }
    }
    for (const ConnectionPtr &connection : connections) {
        bool uncertain;
        {
            std::lock_guard lock(_stateMutex);
            uncertain = _uncertainCloses.count(connection) > 0;
        }
        // A connection whose close was uncertain is closed again even if it reports itself as not
        // open.
        if (connection->isOpen() || uncertain)
            _closeOwnedDatabase(connection);
    }
    // Reached only when the closes succeeded; an exception above leaves the fields, so a repeated
    // call finds the same connections.
    std::lock_guard lock(_stateMutex);
    _database.reset();
    _readDatabase.reset();
    _opening = {};
}

// Runs inside the maintenance and write lock taken by recoverFailedRestore. Exceptions from the
// attempt become false.
bool AppDatabase::_recoverFailedRestoreLocked(
    const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    const PendingRestoreRecovery pending = [&] {
        std::lock_guard lock(_stateMutex);
        return *_pendingRestoreRecovery;
    }();
    try {
        _closeForRecovery(pending);
        const auto written = RestoreIntent::read(pending.databasePath);
        // Another operation's intent is on disk, so the files are its concern and are left alone.
        if (written && !written->sameOperation(pending.intent))
            return false;
        // Either branch ends with the lease held and an intent on disk, so a crash during the
        // moves below can be recovered at the next start.
        if (written)
            _acquireRestoreLease(pending.databasePath);
        else
            _publishRestoreIntent(pending.intent);
        const ConnectionPtr connection = _restoreVerifiedSafetyCopy(pending.intent);
        {
            std::lock_guard lock(_stateMutex);
            _pendingRestoreRecovery->candidate = connection;
        }
        // The connection becomes _database only after the intent is gone; until then it is just
        // the candidate, which the catch block closes.
        _retireRestoreIntent(pending.intent, [&] { _verifyOpenDatabase(*connection); });
        {
            std::lock_guard lock(_stateMutex);
            _database = connection;
            _recoveryDatabase.reset();
            _pendingRestoreRecovery.reset();
        }
        observation->setOutcome(DatabaseRestoreOutcome::previousRestored);
        _releaseRestoreLeaseAfterCommit();
        return true;
    } catch (...) {
        // The pending recovery, the intent file and a lease already taken stay, so
        // the call can be repeated.
        ConnectionPtr candidate;
        bool uncertain = false;
        {
            std::lock_guard lock(_stateMutex);
            if (_pendingRestoreRecovery)
                candidate = _pendingRestoreRecovery->candidate;
            uncertain = candidate && _uncertainCloses.count(candidate) > 0;
        }
        if (candidate && (candidate->isOpen() || uncertain)) {
            try {
                _closeOwnedDatabase(candidate);
            } catch (...) {
                // Recorded as a failed close; the answer is false either way.
            }
        }
        std::lock_guard lock(_stateMutex);
        _database.reset();
        return false;
    }
}

// Runs when no intent exists, so a displaced file belongs to no recorded restore. The name test
// matches app.db.restore-N.previous but not a companion with a further suffix; companions go along
// with their main file.
void AppDatabase::_recoverLeftoverDisplacedFile(const QString &database)
{
    // Under the shared lease no restore of another process can displace a file of its
    // own while these are checked and removed.
    _withSharedAdmission(database, [&] {
        const QFileInfo info(database);
        const QString prefix = info.fileName() + QStringLiteral(".restore-");
        QFileInfoList leftovers;
        for (const QFileInfo &entry : QDir(info.absolutePath())
                                          .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (entry.fileName().startsWith(prefix) && entry.fileName().endsWith(QStringLiteral(".previous")))
                leftovers.append(entry);
        }
        if (leftovers.isEmpty())
            return;
        // If this check throws, no leftover is deleted.
        if (info.exists()) {
            _verifyRestoreDatabaseBeforeOpen(database);
        } else {
            std::sort(leftovers.begin(), leftovers.end(), [](const QFileInfo &a, const QFileInfo &b) {
                return a.lastModified() > b.lastModified();
            });
            // Taken out of the list, so the deletion below spares it. Of files changed at 10:00,
            // 12:00 and 11:00, the 12:00 one is moved into place and the other two are deleted. If
            // the newest fails its check, older ones are not tried and all stay.
            const QString newest = leftovers.takeFirst().absoluteFilePath();
            _verifyRestoreDatabaseBeforeOpen(newest);
            moveDatabaseFiles(newest, database);
        }
        // A verified database stands at the path now, and what each leftover held is in
        // the pre-restore safety copy of its restore too; kept, the leftovers would make
        // every start check the whole database again.
        for (const QFileInfo &leftover : leftovers)
            deleteDatabaseFilesQuietly(leftover.absoluteFilePath());
    });
}

// Returns null when there is no intent, even if a leftover was moved into place; otherwise the
// open, verified connection.
AppDatabase::ConnectionPtr AppDatabase::_recoverInterruptedRestore(const QString &database)
{
    const auto intent = RestoreIntent::read(database);
    if (!intent) {
        _recoverLeftoverDisplacedFile(database);
        return nullptr;
    }
    // The id alone could be a reused one of the crashed process; the token decides.
    if (intent->isOwnedByThisProcess())
        throw StateError(QStringLiteral(
            "Geri yükleme bu uygulama oturumunda tamamlanmadı; açık kurtarma adımını kullanın"
            " veya uygulamayı yeniden başlatın."));
    _acquireRestoreLease(database);
    ConnectionPtr connection;
    try {
        // The first read was made without the lease, so another process may have finished or
        // replaced the restore before the lease was granted.
        const auto again = RestoreIntent::read(database);
        if (!again || !again->sameOperation(*intent))
            throw StateError(QStringLiteral("Geri yükleme işlem kaydı değişti."));
        ConnectionPtr earlier;
        {
            std::lock_guard lock(_stateMutex);
            earlier = _recoveryDatabase;
            // A handle that may still be open on the file rules out moving it, so this attempt
            // stops instead.
            if (earlier && _uncertainCloses.count(earlier))
                throw StateError(QStringLiteral(
                    "Önceki kurtarma adayının kapanışı belirsiz; dosya değiştirilemez."));
        }
        if (earlier && earlier->isOpen())
            _closeOwnedDatabase(earlier, database, DatabaseHandleRole::recovery);
        {
            std::lock_guard lock(_stateMutex);
            _recoveryDatabase.reset();
        }
        std::exception_ptr safetyCopyError;
        try {
            _verifySafetyCopy(*intent);
        } catch (const StateError &) {
            safetyCopyError = std::current_exception();
        }
        // A damaged safety copy leaves the previous database, which the restore never
        // deletes before it commits, as the way back.
        connection = safetyCopyError ? _restorePreviousDatabase(*intent, safetyCopyError)
                                     : _putSafetyCopyInPlace(*intent);
        _retireRestoreIntent(*intent, [&] { _verifyOpenDatabase(*connection); });
    } catch (...) {
        if (connection && connection->isOpen()) {
            try {
                _closeOwnedDatabase(connection, database, DatabaseHandleRole::recovery);
            } catch (...) {
                // The recovery's own error is the one to report.
            }
        }
        {
            std::lock_guard lock(_stateMutex);
            // Kept while it is open or has a failed close on record, so the next attempt can see
            // it.
            if (_recoveryDatabase && !_recoveryDatabase->isOpen()
                && !_failedCloses.count(_recoveryDatabase))
                _recoveryDatabase.reset();
        }
        // While a close for this path has failed, the lease stays held, since the file may still
        // be in use here.
        if (!_hasFailedCloseForPath(database)) {
            try {
                _releaseRestoreLease();
            } catch (...) {
                // Left for the next attempt or close.
            }
        }
        throw;
    }
    _releaseRestoreLeaseAfterCommit();
    return connection;
}

} // namespace orvel
