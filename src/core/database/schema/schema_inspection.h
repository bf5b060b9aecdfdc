#pragma once

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvel {

class SqlConnection;

// Schema readers of the creator, document and notes steps, beside the guards of
// schema_support.h. Table names are literals of the code, never outside input.

// The rows of "PRAGMA table_info(" table ")"; empty when there is no such table.
std::vector<SqlRow> schemaTableInfo(SqlConnection &database, const QString &table);
// The `type` of the sqlite_master object of that name, if there is one.
std::optional<QString> schemaObjectType(SqlConnection &database, const QString &name);
// True when sqlite_master lists every one of the tables.
bool schemaHasTables(SqlConnection &database, const QStringList &tables);
// The number of rows in the table.
qint64 schemaRowCount(SqlConnection &database, const QString &table);

} // namespace orvel
