#pragma once

namespace orvel {

class SqlConnection;

// Adds the soft-delete, category and snapshot columns of tasks, categories, ideas, the
// time entries and the active timer (each table must exist), backfills the categories
// of task and routine entries, clears completed_at on unfinished tasks, and gives every
// creator time entry its idea and target titles and its seconds split across the
// idea's platforms. One unit; then the latest indexes.
void addIntegrityAndAttributionSupport(SqlConnection &database);

} // namespace orvel
