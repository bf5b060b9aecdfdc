#pragma once

#include "core/database/sqlite/sql_value.h"

namespace orvel {

// Whether a stored column value already is the wanted one: numbers compare numerically
// (the integer 1 equals the real 1.0), everything else by plain equality.
bool databaseValueEquals(const SqlValue &stored, const SqlValue &wanted);

// Whether every wanted column equals the stored row's (a column the row lacks is NULL);
// the row's other columns do not count. The no-change shortcut of the update operations.
bool databaseValuesEqual(const SqlRow &stored, const SqlRow &wanted);

} // namespace orvel
