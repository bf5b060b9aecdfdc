#include "core/database/schema/schema_inspection.h"

#include "core/database/sqlite/sql_connection.h"

namespace orvel {

std::vector<SqlRow> schemaTableInfo(SqlConnection &database, const QString &table)
{
    return database.query(QStringLiteral("PRAGMA table_info(") + quoteSqlIdentifier(table) + QLatin1Char(')'));
}

std::optional<QString> schemaObjectType(SqlConnection &database, const QString &name)
{
    // Without a filter on type, a view, index or trigger of that name answers too.
    const auto rows = database.query(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? LIMIT 1"), {name});
    if (rows.empty())
        return std::nullopt;
    return rows.front().optionalText(QStringLiteral("type"));
}

bool schemaHasTables(SqlConnection &database, const QStringList &tables)
{
    // An empty list gives true.
    for (const QString &table : tables) {
        if (!tableExists(database, table))
            return false;
    }
    return true;
}

qint64 schemaRowCount(SqlConnection &database, const QString &table)
{
    // The name goes in unquoted, so it must be a plain identifier. count(*) yields one row even
    // for an empty table, which keeps front() valid.
    return database.query(QStringLiteral("SELECT count(*) AS n FROM ") + table).front().integer(QStringLiteral("n"));
}

} // namespace orvel
