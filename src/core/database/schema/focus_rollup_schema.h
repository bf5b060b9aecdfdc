#pragma once

namespace orvel {

class SqlConnection;

// The rollup tables that hold sums of tracked time, and the triggers that keep them
// current inside the transaction that writes a time record. Every step is repeatable:
// tables "IF NOT EXISTS", triggers dropped and recreated; a missing source table gets
// no triggers and contributes no rows.

// focus_daily_allocations and focus_daily_totals: each record's seconds split over
// the local days it spans; rebuilt from every time record.
void createFocusDailyTotals(SqlConnection &database);
// At each open: recreates the daily rollup's record triggers of a file made before their current
// definition, and leaves a current file's schema untouched, so no other connection has to read
// it again; lifts a batch's deferral that reached the file and works the rollup out again.
void refreshFocusDailySourceTriggers(SqlConnection &database);
// focus_task_totals and focus_task_category_totals over time_entries.
void createFocusTaskTotals(SqlConnection &database);
void createFocusTaskPlatformTotals(SqlConnection &database);
void createFocusRoutineAndCategoryTotals(SqlConnection &database);
void createCreatorPlatformEntryTotals(SqlConnection &database);
// The weekly goal store's cache and the triggers that invalidate it.
void createFocusWeeklyScopeCache(SqlConnection &database);

// Adds missing count columns, rebuilds the task, platform, routine and category
// totals, and marks them current.
void addFocusSessionCounts(SqlConnection &database);
void markFocusSessionRollupsCurrent(SqlConnection &database);
// True when the revision marker is missing or not "1".
bool focusSessionCountsNeedRepair(SqlConnection &database);

} // namespace orvel
