#pragma once

namespace orvel {

class SqlConnection;

// The folder, note, block, content identity, revision (first form) and draft tables with
// their indexes, each "IF NOT EXISTS". Refuses a leftover revision temporary table that
// stands without its main table.
void createNotesTables(SqlConnection &database);

} // namespace orvel
