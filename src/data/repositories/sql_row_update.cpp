/*
 * Composes and runs one UPDATE statement from a row of columns, quoting the identifiers but
 * inserting the condition as it is given.
 */
#include "data/repositories/sql_row_update.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_quoting.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {

void updateRow(SqlConnection &connection, const QString &table, const SqlRow &columns, const QString &condition,
               const std::vector<SqlValue> &conditionArguments)
{
    // At least one column is required: with none, nothing would follow SET and SQLite would reject
    // the statement.
    QStringList assignments;
    std::vector<SqlValue> values;
    values.reserve(columns.size() + conditionArguments.size());
    for (const auto &[column, value] : columns.entries()) {
        assignments << quoteSqlIdentifier(column) + u" = ?"_s;
        values.push_back(value);
    }
    // The condition's arguments go last because WHERE follows SET and bare question marks are
    // numbered from left to right.
    values.insert(values.end(), conditionArguments.begin(), conditionArguments.end());
    connection.execute(u"UPDATE "_s + quoteSqlIdentifier(table) + u" SET "_s + assignments.join(u", "_s)
                           + u" WHERE "_s + condition,
                       values);
}

} // namespace orvel
