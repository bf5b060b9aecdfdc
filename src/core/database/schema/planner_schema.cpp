/*
 * Creates the planner's tables and upgrades older ones by adding columns, filling them from
 * existing rows, or rebuilding a table under a temporary name. SQLite can't alter a CHECK in place
 * with ALTER TABLE, which is why active_timer is copied into a new table whenever its allowed
 * targets change. Such a rebuild keeps just the columns it lists, so the order of the timer steps
 * matters: a column added before rebuildActiveTimerCoreColumns is lost in it. The assignment step
 * at the end gives older tasks tables the category-or-platform rule that createTasksTable declares
 * as a CHECK.
 */
#include "core/database/schema/planner_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {

void createTasksTable(SqlConnection &database)
{
    // The unique index covers only rows with is_current_focus = 1, so any number of tasks may hold
    // 0 but one at most holds 1. Moving the focus from task 4 to task 9 must therefore clear task
    // 4 first, or the update of task 9 fails. A task may have a category or a platform or neither,
    // not both. parent_id, category_id, platform_id and routine_id have no foreign keys, so
    // deleting what they point to leaves the number in the task.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE tasks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'planned', 'completed', 'archived')),
  priority INTEGER NOT NULL DEFAULT 1,
  estimated_minutes INTEGER,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  completed_at TEXT,
  planned_date TEXT,
  is_meaningful INTEGER NOT NULL DEFAULT 1,
  is_current_focus INTEGER NOT NULL DEFAULT 0,
  is_prioritized INTEGER NOT NULL DEFAULT 0,
  sort_order REAL NOT NULL DEFAULT 0,
  parent_id INTEGER,
  category_id INTEGER,
  platform_id INTEGER,
  routine_id INTEGER,
  routine_date TEXT,
  status_before_archive TEXT,
  CHECK (category_id IS NULL OR platform_id IS NULL)
);
CREATE INDEX idx_tasks_status_order ON tasks(status, sort_order, created_at);
CREATE INDEX idx_tasks_planned_date ON tasks(planned_date);
CREATE UNIQUE INDEX idx_tasks_single_focus ON tasks(is_current_focus) WHERE is_current_focus = 1;
CREATE INDEX idx_tasks_routine_date ON tasks(routine_id, routine_date);
)sql"));
}

void createCategoryTimeTables(SqlConnection &database, const CategoryTimeTablesOptions &options)
{
    // The column list is assembled in order because SQLite accepts table constraints only after
    // the last column; the optional columns must go in before FOREIGN KEY is appended.
    QStringList categoryColumns{
        QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
        QStringLiteral("name TEXT NOT NULL"),
        QStringLiteral("parent_id INTEGER"),
        QStringLiteral("created_at TEXT NOT NULL"),
    };
    if (options.includeSortOrder)
        categoryColumns << QStringLiteral("sort_order REAL NOT NULL DEFAULT 0");
    if (options.includePriority)
        categoryColumns << QStringLiteral("priority INTEGER NOT NULL DEFAULT 3");
    categoryColumns << QStringLiteral("is_deleted INTEGER NOT NULL DEFAULT 0")
                    << QStringLiteral("FOREIGN KEY (parent_id) REFERENCES categories(id) ON DELETE CASCADE");
    database.execute(
        QStringLiteral("CREATE TABLE categories (\n  %1\n)").arg(categoryColumns.join(QStringLiteral(",\n  "))));
    // The index can name sort_order only when the column was included. addCategorySortOrder later
    // creates idx_categories_parent_order on such an older table and leaves idx_categories_parent
    // beside it.
    database.execute(options.includeSortOrder
                         ? QStringLiteral("CREATE INDEX idx_categories_parent_order ON categories(parent_id, sort_order)")
                         : QStringLiteral("CREATE INDEX idx_categories_parent ON categories(parent_id)"));
    // With foreign keys enforced, deleting a task deletes its time entries too. category_id and
    // platform_id are plain numbers here, so an entry keeps them after the category or platform is
    // gone.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE time_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  task_id INTEGER NOT NULL,
  started_at TEXT NOT NULL,
  ended_at TEXT NOT NULL,
  duration_seconds INTEGER NOT NULL,
  category_id INTEGER,
  platform_id INTEGER,
  FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE CASCADE
);
CREATE INDEX idx_time_entries_task ON time_entries(task_id);
)sql"));
}

void addCategorySortOrder(SqlConnection &database)
{
    // SQLite adds a NOT NULL column only with a non-null default, so existing rows start at 0 and
    // the update below replaces that. Siblings "Work" (id 5), "art" (id 2) and "Art" (id 9) get 3,
    // 1 and 2. The ALTER fails if the column is already there, so this step can't be repeated.
    database.execute(QStringLiteral("ALTER TABLE categories ADD COLUMN sort_order REAL NOT NULL DEFAULT 0"));
    // One statement, so the numbering lands whole or not at all. PARTITION BY puts
    // every root (NULL parent) in one group, as siblings of each other.
    database.execute(QStringLiteral(R"sql(
UPDATE categories SET sort_order = ranked.position
FROM (
  SELECT id, ROW_NUMBER() OVER (PARTITION BY parent_id ORDER BY name COLLATE NOCASE ASC, id ASC) AS position
  FROM categories
) AS ranked
WHERE ranked.id = categories.id
)sql"));
    database.execute(QStringLiteral("CREATE INDEX idx_categories_parent_order ON categories(parent_id, sort_order)"));
}

void addCategoryTimerSupport(SqlConnection &database)
{
    createCategoryTimerTable(database);
    // The rebuild gives active_timer a CHECK that accepts 'category', which a timer on a category
    // needs. It requires active_timer to exist already.
    rebuildActiveTimerCoreColumns(database, QStringLiteral("active_timer_v9"));
}

// formerName must not belong to an existing table or index, or the rename fails. The new table can
// hold one row at most, since id is the primary key and must be 1.
void rebuildActiveTimerCoreColumns(SqlConnection &database, const QString &formerName)
{
    // A table name can't be bound as a statement parameter, so it is quoted before being joined
    // into the SQL text.
    const QString former = quoteSqlIdentifier(formerName);
    // One unit: when any statement fails, active_timer keeps its former form.
    runAtomically(database, [&] {
        // Renaming first frees the name active_timer for the new table while the old rows stay
        // readable under the former name.
        database.execute(QStringLiteral("ALTER TABLE active_timer RENAME TO ") + former);
        database.execute(QStringLiteral(R"sql(
CREATE TABLE active_timer (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  target_type TEXT NOT NULL CHECK (target_type IN ('task', 'routine', 'category', 'creator_idea', 'creator_task')),
  target_id INTEGER NOT NULL,
  started_at TEXT NOT NULL
)
)sql"));
        // The copied row has to pass the new CHECK; a target_type outside the five listed makes
        // the insert fail and the whole unit is undone.
        database.execute(QStringLiteral("INSERT INTO active_timer (id, target_type, target_id, started_at) "
                                        "SELECT id, target_type, target_id, started_at FROM ")
                         + former);
        // Indexes and triggers attached to the former table are dropped with it, so any still
        // needed must be created again afterwards.
        database.execute(QStringLiteral("DROP TABLE ") + former);
    });
}

void addActiveTimerPlatformSnapshot(SqlConnection &database)
{
    // This has to come after rebuildActiveTimerCoreColumns, which would drop the column. A timer
    // already running gets NULL here, as the column has no default.
    addColumn(database, QStringLiteral("active_timer"), QStringLiteral("platform_id_at_start"),
              QStringLiteral("INTEGER"), ColumnAddition::UnlessPresentOrNoTable);
}

void createCategoryTimerTable(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE category_time_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  category_id INTEGER NOT NULL,
  started_at TEXT NOT NULL,
  ended_at TEXT NOT NULL,
  duration_seconds INTEGER NOT NULL,
  FOREIGN KEY (category_id) REFERENCES categories(id) ON DELETE CASCADE
);
CREATE INDEX idx_category_time_entries_category_started ON category_time_entries(category_id, started_at);
)sql"));
}

void createDailyRecordsTable(SqlConnection &database)
{
    // The date is the primary key, so a day has one row and a second write for it must update that
    // row. The other columns default to 0, so a row can be inserted with the date alone.
    database.execute(QStringLiteral(R"sql(
CREATE TABLE daily_records (
  date TEXT PRIMARY KEY,
  meaningful_task_completed INTEGER NOT NULL DEFAULT 0,
  focus_minutes INTEGER NOT NULL DEFAULT 0,
  chain_qualified INTEGER NOT NULL DEFAULT 0
)
)sql"));
}

void createRoutineTimeTable(SqlConnection &database)
{
    // The '[]' default matches the one addRoutinePlatformSupport uses when it adds
    // platform_attributions to an older table; keep both alike.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE routine_time_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  routine_id INTEGER NOT NULL,
  started_at TEXT NOT NULL,
  ended_at TEXT NOT NULL,
  duration_seconds INTEGER NOT NULL,
  category_id INTEGER,
  platform_attributions TEXT NOT NULL DEFAULT '[]',
  FOREIGN KEY (routine_id) REFERENCES routines(id) ON DELETE CASCADE
);
CREATE INDEX idx_routine_time_entries_routine_started ON routine_time_entries(routine_id, started_at);
)sql"));
}

void createFocusSessionsTable(SqlConnection &database)
{
    // ended_at may be NULL, unlike in time_entries, so a session can be stored before it ends. The
    // index on is_active isn't unique, so the table itself allows several active sessions.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE focus_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  task_id INTEGER NOT NULL,
  started_at TEXT NOT NULL,
  ended_at TEXT,
  elapsed_seconds INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE CASCADE
);
CREATE INDEX idx_focus_sessions_active ON focus_sessions(is_active);
)sql"));
}

void createAppSettingsTable(SqlConnection &database)
{
    database.execute(QStringLiteral("CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
}

void ensureAppSettingsTable(SqlConnection &database)
{
    // The columns must stay the same as in createAppSettingsTable, or the table would differ by
    // which of the two created it.
    database.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
}

void createActiveTimerTable(SqlConnection &database)
{
    // target_id refers to a different table for each target_type, so it has no foreign key.
    // last_observed_at has no default and must be given on insert.
    database.execute(QStringLiteral(R"sql(
CREATE TABLE active_timer (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  target_type TEXT NOT NULL CHECK (target_type IN ('task', 'routine', 'category', 'creator_idea', 'creator_task')),
  target_id INTEGER NOT NULL,
  started_at TEXT NOT NULL,
  category_id_at_start INTEGER,
  platform_id_at_start INTEGER,
  creator_idea_id INTEGER,
  target_title_snapshot TEXT,
  creator_idea_title_snapshot TEXT,
  creator_platform_attributions TEXT NOT NULL DEFAULT '[]',
  elapsed_seconds INTEGER NOT NULL DEFAULT 0,
  last_observed_at TEXT NOT NULL
)
)sql"));
}

void createPlatformTimerSupport(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS platform_time_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sync_id TEXT,
  platform_id INTEGER NOT NULL REFERENCES creator_platforms(id) ON DELETE RESTRICT,
  started_at TEXT NOT NULL,
  ended_at TEXT NOT NULL,
  duration_seconds INTEGER NOT NULL CHECK (duration_seconds >= 0),
  note TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL DEFAULT 'timer'
);
CREATE INDEX IF NOT EXISTS idx_platform_time_entries_platform_started
  ON platform_time_entries(platform_id, started_at);
)sql"));
    // The copy below reads from active_timer, so an absent table is first created empty and then
    // copied with no rows. An existing one must already have all the columns the SELECT names; the
    // four-column form left by rebuildActiveTimerCoreColumns isn't enough.
    if (database.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='active_timer'"))
            .empty())
        createActiveTimerTable(database);
    // The new form differs from createActiveTimerTable only in accepting 'creator_platform'. Here
    // the new table takes the temporary name, and the old one must be dropped before the rename
    // can claim active_timer.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE active_timer_v73 (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  target_type TEXT NOT NULL CHECK (target_type IN ('task', 'routine', 'category', 'creator_idea', 'creator_task', 'creator_platform')),
  target_id INTEGER NOT NULL,
  started_at TEXT NOT NULL,
  category_id_at_start INTEGER,
  platform_id_at_start INTEGER,
  creator_idea_id INTEGER,
  target_title_snapshot TEXT,
  creator_idea_title_snapshot TEXT,
  creator_platform_attributions TEXT NOT NULL DEFAULT '[]',
  elapsed_seconds INTEGER NOT NULL DEFAULT 0,
  last_observed_at TEXT NOT NULL
);
INSERT INTO active_timer_v73 (id, target_type, target_id, started_at, category_id_at_start, platform_id_at_start,
  creator_idea_id, target_title_snapshot, creator_idea_title_snapshot, creator_platform_attributions,
  elapsed_seconds, last_observed_at)
SELECT id, target_type, target_id, started_at, category_id_at_start, platform_id_at_start,
  creator_idea_id, target_title_snapshot, creator_idea_title_snapshot, creator_platform_attributions,
  elapsed_seconds, last_observed_at
FROM active_timer;
DROP TABLE active_timer;
ALTER TABLE active_timer_v73 RENAME TO active_timer;
)sql"));
}

void addTaskPlatformAssignmentSupport(SqlConnection &database)
{
    // An empty column list means the table doesn't exist, so each of the two tables is handled
    // only if present.
    const QStringList taskColumns = tableColumnNames(database, QStringLiteral("tasks"));
    if (!taskColumns.isEmpty() && !taskColumns.contains(QStringLiteral("platform_id")))
        database.execute(QStringLiteral("ALTER TABLE tasks ADD COLUMN platform_id INTEGER"));
    const QStringList entryColumns = tableColumnNames(database, QStringLiteral("time_entries"));
    if (!entryColumns.isEmpty() && !entryColumns.contains(QStringLiteral("platform_id")))
        database.execute(QStringLiteral("ALTER TABLE time_entries ADD COLUMN platform_id INTEGER"));

    const bool hasTasks = !taskColumns.isEmpty();
    const bool hasEntries = !entryColumns.isEmpty();
    if (hasTasks)
        database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_tasks_platform ON tasks(platform_id)"));
    if (hasEntries)
        database.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_time_entries_platform ON time_entries(platform_id, ended_at)"));
    // Entries without a platform take the one their task has now. If task 7 has platform 3, its
    // NULL entries become 3 while an entry already holding 2 keeps it. The EXISTS condition leaves
    // out entries whose task has no platform, which would otherwise be rewritten from NULL to
    // NULL.
    if (hasTasks && hasEntries)
        database.execute(QStringLiteral(R"sql(
UPDATE time_entries
SET platform_id = (SELECT tasks.platform_id FROM tasks WHERE tasks.id = time_entries.task_id)
WHERE platform_id IS NULL
  AND EXISTS (SELECT 1 FROM tasks WHERE tasks.id = time_entries.task_id AND tasks.platform_id IS NOT NULL)
)sql"));
    if (!hasTasks)
        return;
    // A tasks table that got platform_id through the ALTER above has no CHECK across both columns,
    // so this trigger and the next enforce the rule. They act on new writes only and don't examine
    // rows already stored.
    database.execute(QStringLiteral(R"sql(
CREATE TRIGGER IF NOT EXISTS tasks_assignment_insert_guard
BEFORE INSERT ON tasks
WHEN NEW.category_id IS NOT NULL AND NEW.platform_id IS NOT NULL
BEGIN
  SELECT RAISE(ABORT, 'task_category_platform_conflict');
END
)sql"));
    // Both columns are listed so that setting either one is caught. For a task with category 3,
    // setting platform_id to 5 aborts, while setting category_id to NULL and platform_id to 5 in
    // the same statement passes.
    database.execute(QStringLiteral(R"sql(
CREATE TRIGGER IF NOT EXISTS tasks_assignment_update_guard
BEFORE UPDATE OF category_id, platform_id ON tasks
WHEN NEW.category_id IS NOT NULL AND NEW.platform_id IS NOT NULL
BEGIN
  SELECT RAISE(ABORT, 'task_category_platform_conflict');
END
)sql"));
}

} // namespace orvel
