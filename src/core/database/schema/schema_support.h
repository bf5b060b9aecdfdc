#pragma once

#include "core/database/sqlite/sql_quoting.h"
#include "core/database/sqlite/sql_value.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class SqlConnection;

// Readers and guards shared by the schema steps. Table and column names passed here are
// literals of the schema code, never text from outside.

// "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?" finds a row.
bool tableExists(SqlConnection &database, const QString &table);
// The names of every table sqlite_master lists.
QSet<QString> tableNames(SqlConnection &database);
// True when sqlite_master lists every one of the tables.
bool schemaHasTables(SqlConnection &database, const QStringList &tables);
// The rows of "PRAGMA table_info(" table ")"; empty when there is no such table.
std::vector<SqlRow> schemaTableInfo(SqlConnection &database, const QString &table);
// The column names of "PRAGMA table_info", in column order; empty when there is no such table.
QStringList tableColumnNames(SqlConnection &database, const QString &table);
// The `type` of the sqlite_master object of that name, if there is one.
std::optional<QString> schemaObjectType(SqlConnection &database, const QString &name);
// The number of rows in the table.
qint64 schemaRowCount(SqlConnection &database, const QString &table);
// When `addColumn` runs its ALTER.
enum class ColumnAddition {
    // Always: the old ladder steps fail on a file whose tables are ahead of its version,
    // which then stays as it was.
    Plain,
    // Unless the table already has the column; a missing table fails the ALTER.
    UnlessPresent,
    // Unless the table already has the column or does not exist.
    UnlessPresentOrNoTable,
};
// Adds `column` with its type and constraints `declaration` to `table`.
void addColumn(SqlConnection &database, const QString &table, const QString &column, const QString &declaration,
               ColumnAddition when = ColumnAddition::UnlessPresent);


// Runs `work` atomically: inside the caller's transaction when one is open (a
// migration), otherwise in a transaction of its own (open-time maintenance).
void runAtomically(SqlConnection &database, const std::function<void()> &work);

} // namespace orvel
