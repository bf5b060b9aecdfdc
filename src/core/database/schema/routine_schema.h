#pragma once

namespace orvel {

class SqlConnection;

// routines and routine_completions with their indexes; plain creations.
void createRoutineTables(SqlConnection &database);
// Repeatable ("IF NOT EXISTS") creations of the token and platform link tables.
void createRoutineCompletionTokenTable(SqlConnection &database);
void createRoutinePlatformTable(SqlConnection &database);

} // namespace orvel
