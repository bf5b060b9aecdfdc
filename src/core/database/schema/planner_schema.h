#pragma once

#include <QString>

namespace orvel {

class SqlConnection;

// The planner's core tables: tasks, categories, the time records, the running timer,
// daily records, focus sessions and app settings. The plain creations fail when their
// table already exists, so they run once per file.

// tasks with idx_tasks_status_order, idx_tasks_planned_date, idx_tasks_single_focus
// and idx_tasks_routine_date.
void createTasksTable(SqlConnection &database);
struct CategoryTimeTablesOptions {
    bool includePriority = true;
    bool includeSortOrder = true;
};

// categories and time_entries with their indexes. Older files created categories
// without sort_order and priority; without sort_order the parent index is
// idx_categories_parent instead of idx_categories_parent_order.
void createCategoryTimeTables(SqlConnection &database, const CategoryTimeTablesOptions &options = {});
void createCategoryTimerTable(SqlConnection &database);
void createDailyRecordsTable(SqlConnection &database);
void createRoutineTimeTable(SqlConnection &database);
void createFocusSessionsTable(SqlConnection &database);
void createAppSettingsTable(SqlConnection &database);
// The repeatable form used by steps that only need the table to be there.
void ensureAppSettingsTable(SqlConnection &database);
// The running timer in its five-target form; createPlatformTimerSupport widens it.
void createActiveTimerTable(SqlConnection &database);
// categories gains sort_order, siblings numbered 1, 2, 3, ... by name (letter case
// ignored, ties by id), and idx_categories_parent_order.
void addCategorySortOrder(SqlConnection &database);
// category_time_entries, and active_timer rebuilt with only its first four columns
// (id, target_type, target_id, started_at), rows kept.
void addCategoryTimerSupport(SqlConnection &database);
// active_timer gains platform_id_at_start unless it has it; nothing without the table.
// active_timer rebuilt with only its four first columns, rows kept, through the
// temporary name `formerName`.
void rebuildActiveTimerCoreColumns(SqlConnection &database, const QString &formerName);
void addActiveTimerPlatformSnapshot(SqlConnection &database);
// platform_time_entries, and active_timer rebuilt in its final form (rows kept).
void createPlatformTimerSupport(SqlConnection &database);
// Platform columns, their indexes and backfill, and the task assignment guard triggers.
void addTaskPlatformAssignmentSupport(SqlConnection &database);

} // namespace orvel
