#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <vector>

namespace orvel {

class SqlConnection;

// Refuses a change to records that the running focus timer targets. `condition` is
// SQL over the columns target_type and target_id of the single active_timer row,
// written by the calling store (never built from input); `arguments` are bound to
// its placeholders. Runs on the caller's open transaction, so the check and the
// change it guards commit together. Writes nothing.
void ensureActiveTimerDoesNotMatch(SqlConnection &executor, const QString &condition,
                                   const std::vector<SqlValue> &arguments = {});

} // namespace orvel
