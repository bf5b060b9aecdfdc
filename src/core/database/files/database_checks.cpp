/*
 * Runs SQLite's own checks and maintenance statements over an open connection and turns their
 * result rows into plain answers. The integrity and version queries share one helper that reads
 * the first value of the first row; the file hash works without a connection.
 */
#include "core/database/files/database_checks.h"

#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"
#include "core/platform/private_directory.h"

#include <QCryptographicHash>
#include <QFile>

namespace orvel {

QString firstValueText(const std::vector<SqlRow> &rows)
{
    if (rows.empty() || rows.front().empty())
        return QStringLiteral("null");
    const SqlValue &value = rows.front().entries().front().second;
    if (value.isInteger())
        return QString::number(value.toInteger());
    if (value.isText())
        return value.toText();
    return value.debugText();
}

bool integrityOk(SqlConnection &connection)
{
    // A sound database yields the single row "ok"; otherwise the rows describe problems, so the
    // first value differs.
    return firstValueText(connection.query(QStringLiteral("PRAGMA integrity_check")))
        == QStringLiteral("ok");
}

bool foreignKeysClean(SqlConnection &connection)
{
    return connection.query(QStringLiteral("PRAGMA foreign_key_check")).empty();
}

bool integrityAndForeignKeysOk(SqlConnection &connection)
{
    // The foreign key check is skipped when the integrity check has already failed.
    return integrityOk(connection) && foreignKeysClean(connection);
}

QString libraryVersion(SqlConnection &connection)
{
    return firstValueText(connection.query(QStringLiteral("SELECT sqlite_version() AS version")));
}

void makeCommittedStateDurable(SqlConnection &connection, const QString &databasePath)
{
    const auto rows = connection.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Complete means not blocked and every WAL frame copied: log 120 with checkpointed 80 is
    // incomplete, so the WAL file is synced. Outside WAL mode both counts are -1, which are equal
    // and count as complete.
    const bool complete = !rows.empty() && rows.front().integer(QStringLiteral("busy")) == 0
                       && rows.front().integer(QStringLiteral("log"))
                              == rows.front().integer(QStringLiteral("checkpointed"));
    if (!complete)
        syncFile(databasePath + QStringLiteral("-wal"));
}

void vacuumInto(SqlConnection &connection, const QString &targetPath)
{
    // SQLite would make the copy readable by everyone (0644); it fills an empty file it is given
    // and keeps that file's mode.
    createPrivateFile(targetPath);
    try {
        connection.execute(QStringLiteral("VACUUM INTO ?"), {targetPath});
    } catch (...) {
        // Removes the empty or half-written target, so a failed copy leaves no file that looks
        // like a backup. A failure of createPrivateFile happens before the try and removes
        // nothing.
        QFile::remove(targetPath);
        throw;
    }
}

QString fileSha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData returns false when reading stops before the end, so a partly read file gives an
    // error and not a hash.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw FileSystemError(QStringLiteral("Cannot read file"), path, int(file.error()),
                              file.errorString());
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace orvel
