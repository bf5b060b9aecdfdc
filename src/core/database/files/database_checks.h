#pragma once

#include "core/database/sqlite/sql_connection.h"

#include <QString>
#include <vector>

namespace orvel {

// The first value of the first row as text for a report: integers as their digits, "null"
// when there is no value, other kinds in their debug form.
QString firstValueText(const std::vector<SqlRow> &rows);
// "PRAGMA integrity_check" reports "ok".
bool integrityOk(SqlConnection &connection);
// "PRAGMA foreign_key_check" reports no violation.
bool foreignKeysClean(SqlConnection &connection);
// Both checks above.
bool integrityAndForeignKeysOk(SqlConnection &connection);
QString libraryVersion(SqlConnection &connection);
// Makes the committed state durable in the database file itself: a complete
// "PRAGMA wal_checkpoint(TRUNCATE)" syncs it; when a reader keeps the checkpoint from
// completing, the WAL file beside `databasePath` is synced instead.
void makeCommittedStateDurable(SqlConnection &connection, const QString &databasePath);
// "VACUUM INTO" the target; the path is bound, never pasted into the SQL text.
void vacuumInto(SqlConnection &connection, const QString &targetPath);
// Lowercase hex SHA-256 of a file's bytes; throws FileSystemError.
QString fileSha256(const QString &path);

} // namespace orvel
