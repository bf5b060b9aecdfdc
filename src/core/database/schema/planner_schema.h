#pragma once

namespace orvel {

class SqlConnection;

// The planner's core tables: tasks, categories, the time records, the running timer,
// daily records, focus sessions and app settings. The plain creations fail when their
// table already exists, so they run once per file.

// tasks with idx_tasks_status_order, idx_tasks_planned_date, idx_tasks_single_focus
// and idx_tasks_routine_date.
void createTasksTable(SqlConnection &database);
// categories and time_entries with their indexes.
void createCategoryTimeTables(SqlConnection &database);
void createCategoryTimerTable(SqlConnection &database);
void createDailyRecordsTable(SqlConnection &database);
void createRoutineTimeTable(SqlConnection &database);
void createFocusSessionsTable(SqlConnection &database);
void createAppSettingsTable(SqlConnection &database);
// The repeatable form used by steps that only need the table to be there.
void ensureAppSettingsTable(SqlConnection &database);
// The running timer in its five-target form; createPlatformTimerSupport widens it.
void createActiveTimerTable(SqlConnection &database);
// platform_time_entries, and active_timer rebuilt in its final form (rows kept).
void createPlatformTimerSupport(SqlConnection &database);
// Platform columns, their indexes and backfill, and the task assignment guard triggers.
void addTaskPlatformAssignmentSupport(SqlConnection &database);

} // namespace orvel
