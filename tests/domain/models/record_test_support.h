#pragma once

#include "core/database/sqlite/sql_value.h"

#include <ostream>

namespace orvel {

// Readable failure output for row values.
inline void PrintTo(const SqlValue &value, std::ostream *out) { *out << value.debugText().toStdString(); }

inline void PrintTo(const SqlRow &row, std::ostream *out)
{
    *out << '{';
    for (const auto &[column, value] : row.entries())
        *out << column.toStdString() << ": " << value.debugText().toStdString() << ", ";
    *out << '}';
}

// A copy of `row` with one column set.
inline SqlRow withColumn(SqlRow row, const QString &column, SqlValue value)
{
    row.set(column, std::move(value));
    return row;
}

} // namespace orvel
