/*
 * Gives the schema steps their catalogue readers, a guarded ALTER TABLE and a transaction wrapper.
 * The readers query the database on every call and cache nothing, so a step sees the tables and
 * columns that earlier steps have just created. addColumn builds on the column reader to decide
 * whether its ALTER should run.
 */
#include "core/database/schema/schema_support.h"

#include "core/database/sqlite/sql_connection.h"

#include <algorithm>

namespace orvel {

bool tableExists(SqlConnection &database, const QString &table)
{
    return !database
                .query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1"),
                       {table})
                .empty();
}

QSet<QString> tableNames(SqlConnection &database)
{
    QSet<QString> names;
    for (const SqlRow &row : database.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        names.insert(row.text(QStringLiteral("name")));
    return names;
}

bool schemaHasTables(SqlConnection &database, const QStringList &tables)
{
    return std::all_of(tables.begin(), tables.end(), [&](const QString &table) { return tableExists(database, table); });
}

std::vector<SqlRow> schemaTableInfo(SqlConnection &database, const QString &table)
{
    return database.query(QStringLiteral("PRAGMA table_info(") + quoteSqlIdentifier(table) + QLatin1Char(')'));
}

QStringList tableColumnNames(SqlConnection &database, const QString &table)
{
    QStringList names;
    for (const SqlRow &row : schemaTableInfo(database, table)) {
        const SqlValue &name = row.value(QStringLiteral("name"));
        if (name.isText())
            names.append(name.toText());
    }
    return names;
}

std::optional<QString> schemaObjectType(SqlConnection &database, const QString &name)
{
    const auto rows = database.query(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? LIMIT 1"), {name});
    if (rows.empty())
        return std::nullopt;
    return rows.front().optionalText(QStringLiteral("type"));
}

qint64 schemaRowCount(SqlConnection &database, const QString &table)
{
    return database.query(QStringLiteral("SELECT count(*) AS n FROM ") + table).front().integer(QStringLiteral("n"));
}

void addColumn(SqlConnection &database, const QString &table, const QString &column, const QString &declaration,
               ColumnAddition when)
{
    // A table has at least one column, so an empty list means there is no table; UnlessPresent
    // then still runs the ALTER and lets it fail. The comparison is case-sensitive, unlike
    // SQLite's column names, so pass the column as the schema spells it.
    if (when != ColumnAddition::Plain) {
        const QStringList columns = tableColumnNames(database, table);
        if (columns.contains(column) || (columns.isEmpty() && when == ColumnAddition::UnlessPresentOrNoTable))
            return;
    }
    // Column and declaration are inserted unquoted.
    database.execute(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoteSqlIdentifier(table), column, declaration));
}

void runAtomically(SqlConnection &database, const std::function<void()> &work)
{
    // SQLite cannot nest BEGIN, so the work joins the open transaction and its commit stays with
    // the caller. An exception from work leaves before commit() in either case.
    if (database.inTransaction()) {
        work();
        return;
    }
    SqlTransaction transaction(database);
    work();
    transaction.commit();
}

} // namespace orvel
