#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <vector>

namespace orvel {

class SqlConnection;

// Runs "UPDATE <table> SET <column> = ?, ... WHERE <condition>" with every value bound.
// The table, the column names (a row codec's) and the condition are the store's own
// literals, never text that arrived from outside.
void updateRow(SqlConnection &connection, const QString &table, const SqlRow &columns, const QString &condition,
               const std::vector<SqlValue> &conditionArguments);

} // namespace orvel
