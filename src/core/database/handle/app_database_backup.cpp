#include "core/database/handle/app_database_state.h"

#include "core/database/admission/database_admission.h"
#include "core/database/files/backup_names.h"
#include "core/database/files/database_checks.h"
#include "core/database/files/database_files.h"
#include "core/database/restore/restore_intent.h"
#include "core/database/sqlite/sql_database_factory.h"
#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"
#include "core/utils/fault_point.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace orvel {
namespace {

// The live database's own files: the file, its companions, its lease and its intent.
bool isLiveDatabaseFile(const QString &databasePath, const QString &target)
{
    QStringList own;
    for (const QString &file : databaseFiles(databasePath))
        own << file;
    own << DatabaseAdmission::leaseFilePathOf(databasePath) << RestoreIntent::filePath(databasePath);
    return own.contains(target, Qt::CaseInsensitive);
}

// Removes a copy that is not kept, with the lease file its check left beside it. Unlike a
// database's own lease, which must stay so every process locks the same file, this one
// names a copy no other process knows.
void deleteTransientCopy(const QString &path)
{
    deleteDatabaseFilesQuietly(path);
    QFile::remove(DatabaseAdmission::leaseFilePathOf(path));
}

} // namespace

void AppDatabaseState::createConsistentBackup(const QString &targetPath)
{
    open();
    const QString databasePath = absoluteDatabasePath(resolveDatabasePath());
    const QString target = absoluteDatabasePath(targetPath);
    // Replacing one of them would tear the live database apart.
    if (isLiveDatabaseFile(databasePath, target))
        throw StateError(QStringLiteral("Yedek dosyası aktif veritabanının üzerine yazılamaz."));

    std::lock_guard backup(backupLock);
    QString version;
    exclusive([&](SqlConnection &connection) {
        if (!integrityOk(connection))
            throw StateError(QStringLiteral("Aktif veritabanı bütünlük kontrolünden geçemedi."));
        version = libraryVersion(connection);
    });
    const QString stamp = fileStamp();
    const QString temporary = target + QStringLiteral(".tmp-") + stamp;
    const QString displaced = target + QStringLiteral(".previous-") + stamp;
    const std::vector<QString> involved = {temporary, target, displaced};
    bool targetDisplaced = false;
    try {
        deleteDatabaseFiles(temporary);
        writeBackupSnapshot(databasePath, temporary, version);
        if (!hasDatabaseFiles(temporary))
            throw StateError(QStringLiteral("SQLite yedeği oluşturulamadı."));
        verifyBackupSnapshot(temporary);
        faultPoint("backup.before-replace");
        if (hasDatabaseFiles(target)) {
            moveDatabaseFiles(target, displaced);
            targetDisplaced = true;
        }
        moveDatabaseFiles(temporary, target);
    } catch (...) {
        if (connections.hasFailedCloseFor(involved))
            throw;
        if (targetDisplaced) {
            deleteDatabaseFiles(target);
            if (hasDatabaseFiles(displaced))
                moveDatabaseFiles(displaced, target);
        }
        deleteTransientCopy(temporary);
        throw;
    }
    if (connections.hasFailedCloseFor(involved))
        return;
    deleteTransientCopy(temporary);
    if (targetDisplaced)
        deleteDatabaseFilesQuietly(displaced);
}

void AppDatabaseState::writeBackupSnapshot(const QString &databasePath, const QString &temporaryPath,
                                       const QString &libraryVersionText)
{
    if (!supportsVacuumInto(libraryVersionText)) {
        copyLegacySqliteSnapshot(databasePath, temporaryPath);
        return;
    }
    // VACUUM INTO reads one committed state. It runs on a connection of its own, not on
    // the writer connection outside the write lock: another thread's open transaction
    // there would make it fail, and writes of this process go on meanwhile.
    withSharedAdmission(databasePath, [&] {
        const auto connection =
            SqlDatabaseFactory::open(databasePath, connectionOptions(SqlOpenMode::readOnly, false));
        runWithOwnedClose([&] { vacuumInto(*connection, temporaryPath); }, connection,
                           databasePath, DatabaseHandleRole::verifier);
    });
}

void AppDatabaseState::copyLegacySqliteSnapshot(const QString &databasePath,
                                            const QString &temporaryPath)
{
    exclusive([&](SqlConnection &connection) {
        const auto rows = connection.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const SqlValue busy = rows.empty() ? SqlValue() : rows.front().value(QStringLiteral("busy"));
        if ((busy.isNull() ? 0 : qint64(busy.toReal())) != 0)
            throw StateError(QStringLiteral(
                "Bu SQLite sürümünde güvenli yedekleme için veritabanı checkpoint edilemedi."));
        if (!QFileInfo::exists(databasePath))
            throw StateError(QStringLiteral("Aktif SQLite dosyası bulunamadı."));
        QFile source(databasePath);
        if (!source.copy(temporaryPath))
            throw FileSystemError(QStringLiteral("Cannot copy file to '%1'").arg(temporaryPath),
                                  databasePath, int(source.error()), source.errorString());
    });
}

void AppDatabaseState::verifyBackupSnapshot(const QString &path)
{
    withSharedAdmission(path, [&] {
        const auto connection =
            SqlDatabaseFactory::open(path, connectionOptions(SqlOpenMode::readOnly, true));
        bool integrity = false;
        bool foreignKeysOk = false;
        runWithOwnedClose(
            [&] {
                connection->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
                integrity = integrityOk(*connection);
                foreignKeysOk = foreignKeysClean(*connection);
            },
            connection, path, DatabaseHandleRole::verifier);
        if (!integrity)
            throw StateError(QStringLiteral("SQLite yedeği bütünlük kontrolünden geçemedi."));
        if (!foreignKeysOk)
            throw StateError(QStringLiteral("SQLite yedeğinde foreign key tutarsızlığı bulundu."));
    });
}

void AppDatabaseState::createVerifiedVacuumSnapshot(SqlConnection &connection,
                                                const QString &targetPath)
{
    if (!integrityAndForeignKeysOk(connection))
        throw StateError(QStringLiteral("Aktif veritabanı güvenli yedeklemeye uygun değil."));
    if (!supportsVacuumInto(libraryVersion(connection)))
        throw StateError(
            QStringLiteral("Bu SQLite sürümü otomatik güvenlik yedeğini desteklemiyor."));
    deleteDatabaseFiles(targetPath);
    try {
        vacuumInto(connection, targetPath);
        faultPoint("safety-copy.after-vacuum");
        // VACUUM INTO leaves the copy to the operating system's cache; a safety copy that a
        // power cut may take back is no safety.
        syncFile(targetPath);
        syncDirectory(QFileInfo(targetPath).absolutePath());
        verifyBackupSnapshot(targetPath);
    } catch (...) {
        // A copy cut short (the disk full) or failing its check would lie among the real
        // safety copies; one whose check could not close its file stays for that close.
        if (!connections.hasFailedCloseFor({targetPath}))
            deleteTransientCopy(targetPath);
        throw;
    }
}

void AppDatabaseState::createPreMigrationBackupIfNeeded(const QString &databasePath)
{
    if (!QFileInfo::exists(databasePath))
        return;
    const auto connection =
        SqlDatabaseFactory::open(databasePath, connectionOptions(SqlOpenMode::readWrite, false));
    runWithOwnedClose(
        [&] {
            const int version = connection->userVersion();
            if (version > 0 && version < schema.version) {
                const QString label =
                    QStringLiteral("pre-migration-v%1-to-v%2").arg(version).arg(schema.version);
                createVerifiedVacuumSnapshot(*connection,
                                              persistentSafetyBackupPath(databasePath, label));
            }
        },
        connection, databasePath, DatabaseHandleRole::migration);
}

} // namespace orvel
