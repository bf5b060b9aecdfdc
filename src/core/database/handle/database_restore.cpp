/*
 * Replaces the live database with a backup so that a failure at any step leaves a way back.
 * swapInBackup first prepares everything beside the live file: a checked snapshot of the backup, a
 * safety copy and an intent. It then publishes the intent, moves the files, opens and migrates the
 * new database and gives it a new identity. Removing the intent is the commit point; a failure
 * before it goes to rollBackExchange, and what that cannot settle stays as a pending recovery. The
 * verification and intent methods are shared with the recovery code.
 */
#include "core/database/handle/database_restorer.h"

#include "core/database/files/backup_names.h"
#include "core/database/files/database_checks.h"
#include "core/database/files/database_files.h"
#include "core/database/schema/creator_definition_deletion_memory.h"
#include "core/database/schema/schema_support.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/database/sqlite/sql_database_factory.h"
#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"
#include "core/utils/fault_point.h"
#include "core/utils/instant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace orvel {
namespace {

// Checked in a backup before it is taken in and in any file recovery puts in place.
const QStringList kCoreTables = {
    QStringLiteral("tasks"), QStringLiteral("task_recurrence_series"),
    QStringLiteral("task_recurrence_overrides"), QStringLiteral("task_recurrence_completion_tokens"),
    QStringLiteral("tags"), QStringLiteral("task_tag_links"), QStringLiteral("task_saved_filters"),
    QStringLiteral("task_saved_searches"), QStringLiteral("daily_records"),
    QStringLiteral("focus_sessions"), QStringLiteral("app_settings")};

// Checked, with the core tables, in a restored file once it is migrated.
const QStringList kMigratedTables = {
    QStringLiteral("sync_metadata"), QStringLiteral("sync_outbox"),
    QStringLiteral("local_sync_ack_receipts"), QStringLiteral("routines"),
    QStringLiteral("routine_completions"), QStringLiteral("routine_time_entries"),
    QStringLiteral("routine_platforms"), QStringLiteral("active_timer"),
    QStringLiteral("category_time_entries"), QStringLiteral("platform_time_entries"),
    QStringLiteral("categories"), QStringLiteral("time_entries"), QStringLiteral("budget_entries"),
    QStringLiteral("budget_subscriptions"), QStringLiteral("budget_categories"),
    QStringLiteral("focus_weekly_goals"), QStringLiteral("focus_daily_totals"),
    QStringLiteral("focus_daily_allocations"), QStringLiteral("focus_task_totals"),
    QStringLiteral("focus_task_category_totals"), QStringLiteral("focus_task_platform_totals"),
    QStringLiteral("focus_routine_entry_totals"), QStringLiteral("focus_category_entry_totals"),
    QStringLiteral("creator_platform_entry_totals"), QStringLiteral("focus_weekly_scope_totals"),
    QStringLiteral("creator_device_categories"), QStringLiteral("creator_devices"),
    QStringLiteral("creator_platforms"), QStringLiteral("creator_platform_goals"),
    QStringLiteral("creator_platform_goal_progress_events"), QStringLiteral("creator_content_ideas"),
    QStringLiteral("creator_platform_devices"), QStringLiteral("creator_platform_ideas"),
    QStringLiteral("creator_device_ideas"), QStringLiteral("creator_idea_tasks"),
    QStringLiteral("creator_time_entries"), QStringLiteral("creator_collaboration_statuses"),
    QStringLiteral("creator_production_stages"), QStringLiteral("creator_workflow_packages"),
    QStringLiteral("creator_workflow_applications"),
    QStringLiteral("creator_custom_field_definitions"),
    QStringLiteral("creator_custom_field_values"), QStringLiteral("creator_definition_deletions"),
    QStringLiteral("creator_collaborations"), QStringLiteral("creator_collaboration_ideas"),
    QStringLiteral("creator_collaboration_devices"), QStringLiteral("timer_entry_trash"),
    QStringLiteral("sync_inbox_page"), QStringLiteral("sync_inbox_items"),
    QStringLiteral("local_document_drafts"), QStringLiteral("local_document_revisions"),
    QStringLiteral("local_document_recovery_scope"),
    QStringLiteral("local_document_sync_conflicts"),
    QStringLiteral("local_document_snapshot_blobs"), QStringLiteral("note_folders"),
    QStringLiteral("note_documents"), QStringLiteral("note_links"), QStringLiteral("note_blocks"),
    QStringLiteral("note_content_identities"), QStringLiteral("local_note_revisions"),
    QStringLiteral("local_note_drafts")};

// Tables beyond the required ones do not matter; a single missing one gives false.
bool hasAll(const QSet<QString> &names, const QStringList &required)
{
    return std::all_of(required.begin(), required.end(),
                       [&](const QString &name) { return names.contains(name); });
}

// Keeps NULL apart from empty text, which toText() alone might not.
std::optional<QString> optionalText(const SqlValue &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toText();
}

// The generation comes from the caller because the counter is raised later: at 4, swapInBackup
// passes 5 and then increments to 5.
DatabaseRestoreReceipt readReceipt(SqlConnection &connection, qint64 generation)
{
    DatabaseRestoreReceipt receipt;
    const auto metadata = connection.query(
        QStringLiteral("SELECT device_id, account_id FROM sync_metadata WHERE id = 1"));
    if (metadata.empty())
        throw StateError(QStringLiteral("Geri yüklenen kurulumun cihaz kimliği bulunamadı."));
    receipt.deviceId = metadata.front().text(QStringLiteral("device_id"));
    receipt.accountId = metadata.front().optionalText(QStringLiteral("account_id"));
    // rebindRestoredInstallation deletes this key, so after it the row is normally absent and
    // bindingAccountId keeps its default.
    const auto binding = connection.query(
        QStringLiteral("SELECT value FROM app_settings WHERE key = ?"),
        {QStringLiteral("orvel_cloud_sync_local_binding_account_id")});
    if (!binding.empty())
        receipt.bindingAccountId = optionalText(binding.front().value(QStringLiteral("value")));
    receipt.generation = generation;
    return receipt;
}

// Demands exactly one metadata row, with id 1, whose device and account match the receipt. Two
// absent accounts count as equal; an absent device id does not match.
void requireSameIdentity(SqlConnection &connection, const DatabaseRestoreReceipt &receipt)
{
    const auto rows =
        connection.query(QStringLiteral("SELECT id, device_id, account_id FROM sync_metadata"));
    if (rows.size() != 1 || rows.front().integer(QStringLiteral("id")) != 1
        || rows.front().optionalText(QStringLiteral("device_id")) != receipt.deviceId
        || rows.front().optionalText(QStringLiteral("account_id")) != receipt.accountId)
        throw StateError(QStringLiteral("Geri yükleme kurulum kimliği değişti."));
}

} // namespace

// Throws instead of returning a verdict, so it can serve directly as the check of
// retireRestoreIntent.
void DatabaseRestorer::verifyOpenDatabase(SqlConnection &connection)
{
    if (!integrityAndForeignKeysOk(connection))
        throw StateError(QStringLiteral("Kurtarılan veritabanı bütünlük denetiminden geçemedi."));
}

// Opens the file read-only, so a file under suspicion is neither migrated nor changed. Callers
// such as rollBackExchange are already inside withSharedAdmission for the same path, so that call
// has to allow nesting.
void DatabaseRestorer::verifyRestoreDatabaseBeforeOpen(const QString &path)
{
    _state.withSharedAdmission(path, [&] {
        const auto refuse = [] {
            return StateError(
                QStringLiteral("Geri yükleme dosyası doğrulanamadı; kurtarma kopyaları korunuyor."));
        };
        const QFileInfo info(path);
        // SQLite takes a zero-length file for a valid empty database, so the size is tested before
        // opening.
        if (!info.exists() || info.size() <= 0)
            throw refuse();
        const auto connection =
            SqlDatabaseFactory::open(path, AppDatabaseState::connectionOptions(SqlOpenMode::readOnly, false));
        // The verdict leaves the lambda as a flag, and the refusal is thrown once
        // runWithOwnedClose has returned.
        bool accepted = false;
        _state.runWithOwnedClose(
            [&] {
                const int version = connection->userVersion();
                // With a program schema of 30, versions 1 to 30 pass while 0 and 31 do not. Only
                // the core tables are required, since the file may be older and not yet migrated.
                // The costly integrity check comes last and is skipped when an earlier test fails.
                accepted = version > 0 && version <= _state.schema.version
                        && hasAll(tableNames(*connection), kCoreTables)
                        && integrityAndForeignKeysOk(*connection);
            },
            connection, path, DatabaseHandleRole::verifier);
        if (!accepted)
            throw refuse();
    });
}

// Checks the backup through a read-only connection and writes a fresh copy of it with VACUUM INTO.
// The later steps work on that copy, so the user's backup file is not the one that gets migrated
// or moved.
void DatabaseRestorer::createIncomingRestoreSnapshot(const QString &backupPath,
                                                 const QString &incomingPath)
{
    _state.withSharedAdmission(backupPath, [&] {
        const auto connection =
            SqlDatabaseFactory::open(backupPath, AppDatabaseState::connectionOptions(SqlOpenMode::readOnly, false));
        _state.runWithOwnedClose(
            [&] {
                connection->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
                if (!integrityOk(*connection))
                    throw StateError(
                        QStringLiteral("Yedek dosyası SQLite bütünlük kontrolünden geçemedi."));
                if (!foreignKeysClean(*connection))
                    throw StateError(
                        QStringLiteral("Yedek dosyasında foreign key tutarsızlığı bulundu."));
                if (!hasAll(tableNames(*connection), kCoreTables))
                    throw StateError(
                        QStringLiteral("Yedek dosyasında Orvel veritabanı tabloları eksik."));
                const auto rows = connection->query(QStringLiteral("PRAGMA user_version"));
                // A missing row or column becomes a null value, which the type test below refuses
                // like any other unreadable version.
                const SqlValue version = rows.empty() || rows.front().empty()
                                           ? SqlValue()
                                           : rows.front().entries().front().second;
                if (!version.isInteger() && !version.isReal())
                    throw StateError(QStringLiteral("Yedek dosyasının SQLite şeması okunamadı."));
                // A real value is cut to its whole part: 7.0 counts as 7, while 0.5 becomes 0 and
                // is refused.
                const qint64 number = version.isInteger() ? version.toInteger()
                                                          : qint64(version.toReal());
                if (number < 1)
                    throw StateError(
                        QStringLiteral("Yedek dosyası geçerli bir Orvel şeması içermiyor."));
                if (number > _state.schema.version)
                    throw StateError(QStringLiteral(
                        "Yedek dosyası bu Orvel sürümünden daha yeni bir şema kullanıyor."));
                if (!supportsVacuumInto(libraryVersion(*connection)))
                    throw StateError(QStringLiteral(
                        "Bu cihazdaki SQLite sürümü güvenli geri yüklemeyi desteklemiyor."));
                // VACUUM INTO fails when its target already holds content, so remains at that name
                // are removed first.
                deleteDatabaseFiles(incomingPath);
                vacuumInto(*connection, incomingPath);
            },
            connection, backupPath, DatabaseHandleRole::incoming);
    });
}

// Gives the restored database a new device id, detaches it from its account and drops its sync
// queues and running timers. Without this it would carry on with the identity and the half-done
// exchanges of the time of the backup.
void DatabaseRestorer::rebindRestoredInstallation(SqlConnection &connection)
{
    if (connection.query(QStringLiteral("SELECT device_id FROM sync_metadata WHERE id = 1 LIMIT 1"))
            .empty())
        throw StateError(QStringLiteral("Geri yüklenen kurulumun cihaz kimliği bulunamadı."));
    const QString now = Instant::now().toUtc().toIsoString();
    // Sixteen random bytes in lower-case hex, so 32 characters.
    const QString deviceId =
        connection.query(QStringLiteral("SELECT lower(hex(randomblob(16))) AS device_id"))
            .front()
            .text(QStringLiteral("device_id"));
    // All changes share one transaction, so a failure before the commit leaves no half-changed
    // identity.
    SqlTransaction transaction(connection);
    // Runs before the UPDATE below clears account_id, while the old account can still be read from
    // the row.
    CreatorDefinitionDeletionMemory::preserveProfileAccount(connection);
    connection.execute(QStringLiteral("UPDATE sync_metadata SET device_id = ?, account_id = NULL,"
                                      " server_cursor = NULL, updated_at = ? WHERE id = 1"),
                       {deviceId, now});
    // Table names cannot be bound as SQL parameters, so they are joined in from this fixed list.
    for (const char *table : {"sync_outbox", "local_sync_ack_receipts", "sync_inbox_items",
                              "sync_inbox_page", "sync_snapshot_items", "sync_snapshot_state"})
        connection.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    connection.execute(QStringLiteral("DELETE FROM app_settings WHERE key IN (?, ?)"),
                       {QStringLiteral("orvel_cloud_sync_local_binding_account_id"),
                        QStringLiteral("orvel_cloud_sync_cooldown_until")});
    // Removes every key that starts with this text; the pattern's only wildcard is the final
    // percent sign.
    connection.execute(QStringLiteral("DELETE FROM app_settings WHERE key LIKE ?"),
                       {QStringLiteral("sync.deferred-delete.%")});
    connection.execute(QStringLiteral("DELETE FROM active_timer"));
    // A session still active in the backup is ended now, since it would otherwise seem to have run
    // ever since. An end already recorded is kept by COALESCE.
    connection.execute(QStringLiteral("UPDATE focus_sessions SET is_active = 0,"
                                      " ended_at = COALESCE(ended_at, ?) WHERE is_active = 1"),
                       {now});
    transaction.commit();
}

void DatabaseRestorer::restoreFromBackup(const QString &backupPath,
                                    const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    // Claimed before the lock is awaited, so a second use of the observation fails at once.
    if (!observation->tryStart())
        throw StateError(QStringLiteral("Geri yükleme gözlemi yalnız bir kez kullanılabilir."));
    std::lock_guard backup(_state.backupLock);
    restoreUnderLocks(backupPath, observation);
}

void DatabaseRestorer::restoreUnderLocks(
    const QString &backupPath, const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    const QString backup = absoluteDatabasePath(backupPath);
    // Opened first because the exchange needs a live connection to take the safety copy from.
    _state.open();
    const QString database = absoluteDatabasePath(_state.resolveDatabasePath());
    // Ignores case because two spellings can name one file on Windows. The price is that names
    // differing only in case are refused elsewhere too.
    if (backup.compare(database, Qt::CaseInsensitive) == 0)
        throw StateError(QStringLiteral("Geri yüklenecek dosya aktif veritabanıyla aynı olamaz."));
    if (!QFileInfo::exists(backup))
        throw StateError(QStringLiteral("Yedek dosyası bulunamadı."));
    const MaintenanceScope maintenance(_state);
    swapInBackup(backup, database, observation);
}

void DatabaseRestorer::swapInBackup(const QString &backup, const QString &database,
                                const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    // One stamp serves both file names and the intent, which is how restorePreviousDatabase can
    // work out the displaced name in a later process.
    const QString stamp = fileStamp();
    const QString incoming = database + QStringLiteral(".restore-") + stamp + QStringLiteral(".tmp");
    const QString displaced =
        database + QStringLiteral(".restore-") + stamp + QStringLiteral(".previous");
    const auto deleteIncoming = [&] {
        // After a failed close on one of these paths a handle may still be open, so the incoming
        // file is left in place.
        if (!_state.connections.hasFailedCloseFor({backup, database, incoming}))
            deleteDatabaseFilesQuietly(incoming);
    };

    // Preparation: nothing live is touched yet.
    ConnectionPtr previous;
    // Declared outside the try because the exchange below still needs the intent after the
    // original has been moved into the pending recovery.
    std::optional<RestoreIntent> published;
    try {
        // The order puts every check of the backup before the first step that affects the live
        // handle, so an unusable backup is refused while the old database is still in service.
        createIncomingRestoreSnapshot(backup, incoming);
        _state.verifyBackupSnapshot(incoming);
        // Its openings run the schema's maintenance, which writes: under the shared lease.
        _state.withSharedAdmission(database, [&] { requireProgramSchema(incoming); });
        ConnectionPtr reader;
        {
            std::lock_guard lock(_state.mutex);
            reader = _state.readDatabase;
        }
        if (reader) {
            // The slot is cleared only after the close succeeded, so a reader that could not be
            // closed stays reachable.
            _state.closeOwned(reader, database, DatabaseHandleRole::read);
            std::lock_guard lock(_state.mutex);
            _state.readDatabase.reset();
        }
        {
            std::lock_guard lock(_state.mutex);
            previous = _state.database;
        }
        if (!previous)
            throw StateError(QStringLiteral("Aktif veritabanı geri yükleme için açılamadı."));
        const QString safetyCopy = persistentSafetyBackupPath(database, QStringLiteral("pre-restore"));
        // Taken from the open live connection, so it includes committed changes that are still in
        // the WAL.
        _state.withSharedAdmission(database, [&] { _state.createVerifiedVacuumSnapshot(*previous, safetyCopy); });
        // The hash recorded here is what verifySafetyCopy compares before the copy may be put
        // back.
        RestoreIntent intent(database, QFileInfo(safetyCopy).fileName(), fileSha256(safetyCopy),
                             stamp, QCoreApplication::applicationPid(),
                             RestoreIntent::processToken());
        published = intent;
        // The lock covers the rest of this block, so nobody holding the mutex sees the live
        // database gone without a pending recovery that explains it. From here on,
        // recoverFailedRestore can act.
        std::lock_guard lock(_state.mutex);
        _state.pendingRestoreRecovery = PendingRestoreRecovery{observation, database,
                                                         _state.restoreGeneration.load(), previous,
                                                         std::move(intent), nullptr};
        observation->setOutcome(DatabaseRestoreOutcome::uncertain);
        _state.database.reset();
        _state.opening = {};
    } catch (...) {
        // The live file has not been moved yet, so only the incoming snapshot needs removing. A
        // safety copy already made is kept.
        deleteIncoming();
        throw;
    }

    const RestoreIntent &intent = *published;
    // The two flags differ when a move fails halfway: liveTouched is set before a move and
    // previousMoved after it. If moving the live files throws, the first is true and the second
    // false, and rollBackExchange does not trust what stands at the path.
    bool previousMoved = false;
    bool liveTouched = false;
    try {
        faultPoint("restore.exchange.1");
        // Written before any live file moves, so a process that dies after this point leaves a
        // record for recoverInterruptedRestore.
        publishRestoreIntent(intent);
        faultPoint("restore.exchange.2");
        // The previous connection must be closed before its files are renamed; if the close fails,
        // nothing has moved yet.
        _state.closeOwned(previous, database, DatabaseHandleRole::previous);
        faultPoint("restore.exchange.3");
        if (hasDatabaseFiles(database)) {
            liveTouched = true;
            moveDatabaseFiles(database, displaced);
            previousMoved = true;
        }
        faultPoint("restore.exchange.4");
        // Set here as well, because the path may have held no files and the block above was then
        // skipped.
        liveTouched = true;
        moveDatabaseFiles(incoming, database);
        faultPoint("restore.exchange.5");
        const ConnectionPtr candidate = _state.openAtPath(database);
        {
            // Recorded before the checks, so the rollback can find and close the connection when
            // one of them fails.
            std::lock_guard lock(_state.mutex);
            _state.pendingRestoreRecovery->candidate = candidate;
        }
        if (!hasAll(tableNames(*candidate), kCoreTables + kMigratedTables)) {
            // Closed before the throw, so the rollback finds it closed. If this close fails, its
            // error replaces the one below and the recorded failure keeps the rollback from
            // touching the files.
            _state.closeOwned(candidate, database, DatabaseHandleRole::candidate);
            throw StateError(QStringLiteral("Geri yüklenen veritabanı Orvel şemasına yükseltilemedi."));
        }
        faultPoint("restore.exchange.7");
        rebindRestoredInstallation(*candidate);
        // Comes after the re-binding so that its writes are checked too.
        if (!integrityAndForeignKeysOk(*candidate)) {
            _state.closeOwned(candidate, database, DatabaseHandleRole::candidate);
            throw StateError(QStringLiteral("Geri yüklenen veritabanı bütünlük kontrolünden geçemedi."));
        }
        faultPoint("restore.exchange.9");
        const DatabaseRestoreReceipt receipt = readReceipt(*candidate, _state.restoreGeneration.load() + 1);
        faultPoint("restore.exchange.10");
        // The re-binding sits in the WAL, which synchronous = NORMAL syncs lazily; once
        // the intent is gone nothing could bring the safety copy back, so it is on the
        // disk first.
        makeCommittedStateDurable(*candidate, database);
        // This is the commit point: once the intent is removed, a later process no longer rolls
        // back. The identity is compared with the receipt as part of the check, so the receipt
        // describes what was really committed.
        retireRestoreIntent(intent, [&] {
            verifyOpenDatabase(*candidate);
            requireSameIdentity(*candidate, receipt);
        });
        faultPoint("restore.exchange.11");
        {
            // The connection, the generation and the end of the pending recovery become visible
            // together.
            std::lock_guard lock(_state.mutex);
            _state.database = candidate;
            ++_state.restoreGeneration;
            _state.pendingRestoreRecovery.reset();
        }
        // Set before the outcome, so whoever sees the restore as done finds the receipt as well.
        observation->setReceipt(receipt);
        observation->setOutcome(DatabaseRestoreOutcome::restored);
        _state.restoreLease.release();
    } catch (...) {
        const std::exception_ptr first = std::current_exception();
        std::exception_ptr reported = first;
        // An error after the outcome was set, such as one from releasing the lease, must not undo
        // a committed restore. It is still reported.
        if (observation->outcome() != DatabaseRestoreOutcome::restored) {
            try {
                // This call does not return normally. It throws the first error again when the
                // rollback worked or was not attempted, and another error when the rollback itself
                // failed; either way the caller gets an exception.
                rollBackExchange(backup, database, displaced, previousMoved, liveTouched, first);
            } catch (...) {
                reported = std::current_exception();
            }
        }
        deleteIncoming();
        std::rethrow_exception(reported);
    }
    deleteIncoming();
    // The old database goes only after the commit. If this deletion does not happen,
    // recoverLeftoverDisplacedFile finds the file later.
    if (previousMoved)
        deleteDatabaseFilesQuietly(displaced);
}

// Puts the previous database back and ends by throwing, even on success, because the restore
// itself has failed. An exit before the outcome is set leaves the pending recovery in place, so
// recoverFailedRestore can still use the safety copy.
void DatabaseRestorer::rollBackExchange(const QString &backup, const QString &database,
                                    const QString &displaced, bool previousMoved, bool liveTouched,
                                    const std::exception_ptr &error)
{
    // A handle that may still be open on these files forbids touching them.
    if (_state.connections.hasCloseInDoubtFor({backup, database})
        || _state.connections.hasFailedCloseFor({backup, database}))
        std::rethrow_exception(error);
    // A copy, so that closing and moving files can go on without the mutex.
    PendingRestoreRecovery pending = [&] {
        std::lock_guard lock(_state.mutex);
        return *_state.pendingRestoreRecovery;
    }();
    if (pending.candidate && pending.candidate->isOpen())
        _state.closeOwned(pending.candidate, database, DatabaseHandleRole::candidate);
    {
        std::lock_guard lock(_state.mutex);
        _state.database.reset();
    }
    bool movedBack = false;
    if (previousMoved) {
        // What stands at the path now came from the exchange, since the previous files were moved
        // away; it has to go before they can return.
        deleteDatabaseFiles(database);
        // If the displaced files are gone, movedBack stays false and the throw below leaves the
        // rest to the safety copy.
        if (hasDatabaseFiles(displaced)) {
            moveDatabaseFiles(displaced, database);
            movedBack = true;
        }
    }
    // When the exchange stopped before any live file moved, the previous database
    // never left its place: it is verified and reopened like one moved back.
    if (!movedBack && liveTouched)
        throw StateError(
            QStringLiteral("Önceki veritabanı konumu doğrulanamadı; güvenlik yedeği korunuyor."));
    // Still open when the failure came before the exchange closed it. It is closed here so that
    // the reopened connection does not stand beside it.
    if (pending.previous->isOpen())
        _state.closeOwned(pending.previous, database, DatabaseHandleRole::previous);
    // When the intent's publication failed, this handle holds no restore lease and
    // another process may begin its own restore; the reopening's maintenance writes,
    // so it runs under the shared lease (which the restore lease, when held, covers).
    ConnectionPtr reopened;
    bool reopenedIntact = false;
    _state.withSharedAdmission(database, [&] {
        // The read-only check comes before openAtPath, so a damaged file is not written to.
        verifyRestoreDatabaseBeforeOpen(database);
        reopened = _state.openAtPath(database);
        {
            // Recorded in both places before the integrity check, so a later recovery can close
            // this connection if the check fails.
            std::lock_guard lock(_state.mutex);
            _state.database = reopened;
            _state.pendingRestoreRecovery->candidate = reopened;
        }
        reopenedIntact = integrityAndForeignKeysOk(*reopened);
    });
    // The first error is reported and the outcome stays uncertain, which keeps
    // recoverFailedRestore open to the caller.
    if (!reopenedIntact)
        std::rethrow_exception(error);
    // The intent may be absent when its publication failed, or belong to another operation. In
    // both cases the file is left alone and only the database is checked.
    const auto written = RestoreIntent::read(database);
    if (written && written->sameOperation(pending.intent))
        retireRestoreIntent(pending.intent, [&] { verifyOpenDatabase(*reopened); });
    else
        verifyOpenDatabase(*reopened);
    pending.observation->setOutcome(DatabaseRestoreOutcome::previousRestored);
    {
        std::lock_guard lock(_state.mutex);
        _state.pendingRestoreRecovery.reset();
    }
    _state.restoreLease.release();
    std::rethrow_exception(error);
}

// Takes the lease before looking for an existing intent, so no other process can publish one
// between the look and the write.
void DatabaseRestorer::publishRestoreIntent(const RestoreIntent &intent)
{
    _state.acquireRestoreLease(intent.databasePath());
    if (QFileInfo::exists(RestoreIntent::filePath(intent.databasePath())))
        throw StateError(QStringLiteral("Önceki geri yükleme işlemi henüz tamamlanmadı."));
    intent.write();
}

// Removes the intent only if it belongs to this operation and the check passes directly before.
// The check can run twice, so it must be repeatable.
void DatabaseRestorer::retireRestoreIntent(const RestoreIntent &intent,
                                           const std::function<void()> &check)
{
    const auto current = RestoreIntent::read(intent.databasePath());
    if (!current || !current->sameOperation(intent))
        throw StateError(QStringLiteral("Geri yükleme işlem kimliği doğrulanamadı."));
    check();
    try {
        RestoreIntent::remove(intent.databasePath());
    } catch (const FileSystemError &) {
        // The removal can report an error although the file is gone. If the file is still there,
        // the error stands and the intent remains for recovery; if not, the operation counts as
        // retired once the check passes again.
        if (QFileInfo::exists(RestoreIntent::filePath(intent.databasePath())))
            throw;
        check();
    }
}

} // namespace orvel
