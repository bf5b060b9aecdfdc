#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"

namespace orvel {

// A stored value as JSON, to hash a row exactly as it was read: integers, reals and texts as
// themselves, anything else as null.
Json storedValueJson(const SqlValue &value);
// The row as one JSON object, its columns in the order read.
Json storedRowJson(const SqlRow &row);
// Lowercase hex SHA-256 of the compact JSON text of `value`.
QString storedJsonDigest(const Json &value);

} // namespace orvel
