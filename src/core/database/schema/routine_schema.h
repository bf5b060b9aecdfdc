#pragma once

namespace orvel {

class SqlConnection;

struct RoutineTablesOptions {
    bool includeCategoryId = true;
    bool includeCompletionCount = true;
};

// routines and routine_completions with their indexes; plain creations. Older files
// created routines without category_id (and so without idx_routines_category) and
// routine_completions without completion_count.
void createRoutineTables(SqlConnection &database, const RoutineTablesOptions &options = {});
// Repeatable ("IF NOT EXISTS") creations of the token and platform link tables.
void createRoutineCompletionTokenTable(SqlConnection &database);
void createRoutinePlatformTable(SqlConnection &database);

// Weekdays column with empty lists reset to every day, platform_attributions on
// routine_time_entries, and routine_platforms once creator_platforms exists. Like the
// other steps that reshape routines, it does nothing on a file without that table.
void addRoutinePlatformSupport(SqlConnection &database);
// Completion mode and target columns, unknown modes and targets below 1 reset.
void addRoutineCompletionSupport(SqlConnection &database);
// Day completions stop travelling through sync; each single completion becomes a token
// row instead, missing tokens backfilled from completion_count.
void addRoutineCompletionTokenSupport(SqlConnection &database);
// A routine without a target history gets one snapshot of its current mode and target,
// effective from the day it was created; a created_at that does not read is left alone.
void addRoutineCompletionTargetHistory(SqlConnection &database);

} // namespace orvel
