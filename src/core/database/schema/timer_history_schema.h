#pragma once

namespace orvel {

class SqlConnection;

// note and source on the four time-entry tables where they are missing (a missing
// table is skipped), then timer_entry_trash with its index. Repeatable.
void addTimerHistoryManagement(SqlConnection &database);

} // namespace orvel
