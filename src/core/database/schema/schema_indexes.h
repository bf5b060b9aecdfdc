#pragma once

namespace orvel {

class SqlConnection;

// The read-path indexes of categories, creator ideas and devices, tasks and the
// time-entry tables, each for a table that exists. Repeatable.
void createLatestIndexes(SqlConnection &database);
// Partial indexes of archived and completed tasks and the outbox entity lookup.
void createPerformanceIndexes(SqlConnection &database);

} // namespace orvel
