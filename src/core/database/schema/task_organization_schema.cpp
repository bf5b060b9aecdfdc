/*
 * Adds recurring tasks, tags, and saved filters and searches to the database, and links the
 * existing tasks table to them. The new tables come first, then the columns on tasks that point at
 * a recurrence series, then the indexes, and last the triggers that keep a task's series and
 * occurrence date set or empty together. The steps on tasks are skipped when that table does not
 * exist. Running it again keeps existing tables and columns and rewrites only the two triggers.
 */
#include "core/database/schema/task_organization_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {

namespace {

void createTables(SqlConnection &database)
{
    // SQLite lets a foreign key name a table that does not exist yet, so tasks, categories and
    // creator_platforms need not be there. A series may have a category or a platform but not
    // both. Nothing here makes completion tokens unique per series and date, or tags unique by
    // normalized_name, so code that inserts them must expect duplicates. filter_sync_id is plain
    // text without a foreign key, so deleting a filter does not clear it.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS task_recurrence_series (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  task_status TEXT NOT NULL DEFAULT 'planned' CHECK (task_status IN ('active', 'planned')),
  priority INTEGER NOT NULL DEFAULT 1 CHECK (priority BETWEEN 1 AND 5),
  estimated_minutes INTEGER CHECK (estimated_minutes IS NULL OR estimated_minutes >= 0),
  due_offset_days INTEGER CHECK (due_offset_days IS NULL OR due_offset_days >= 0),
  is_meaningful INTEGER NOT NULL DEFAULT 1 CHECK (is_meaningful IN (0, 1)),
  sort_order REAL NOT NULL DEFAULT 0,
  category_id INTEGER,
  platform_id INTEGER,
  frequency TEXT NOT NULL CHECK (frequency IN ('daily', 'weekly', 'monthly', 'selected_weekdays')),
  interval INTEGER NOT NULL DEFAULT 1 CHECK (interval >= 1),
  weekdays_json TEXT NOT NULL DEFAULT '[]',
  start_date TEXT NOT NULL,
  end_date TEXT,
  current_occurrence_date TEXT NOT NULL,
  is_archived INTEGER NOT NULL DEFAULT 0 CHECK (is_archived IN (0, 1)),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sync_id TEXT,
  FOREIGN KEY (category_id) REFERENCES categories(id) ON DELETE SET NULL,
  FOREIGN KEY (platform_id) REFERENCES creator_platforms(id) ON DELETE SET NULL,
  CHECK (category_id IS NULL OR platform_id IS NULL)
);
CREATE TABLE IF NOT EXISTS task_recurrence_overrides (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  series_id INTEGER NOT NULL,
  occurrence_date TEXT NOT NULL,
  scope TEXT NOT NULL CHECK (scope IN ('single', 'future')),
  operation TEXT NOT NULL CHECK (operation IN ('update', 'skip', 'stop')),
  snapshot_json TEXT NOT NULL DEFAULT '{}' CHECK (trim(snapshot_json) <> ''),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sync_id TEXT,
  FOREIGN KEY (series_id) REFERENCES task_recurrence_series(id) ON DELETE CASCADE,
  UNIQUE (series_id, occurrence_date, scope)
);
CREATE TABLE IF NOT EXISTS task_recurrence_completion_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  series_id INTEGER NOT NULL,
  occurrence_date TEXT NOT NULL,
  completed_at TEXT NOT NULL,
  sync_id TEXT,
  FOREIGN KEY (series_id) REFERENCES task_recurrence_series(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS tags (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL CHECK (trim(name) <> ''),
  normalized_name TEXT NOT NULL CHECK (trim(normalized_name) <> ''),
  sort_order REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sync_id TEXT
);
CREATE TABLE IF NOT EXISTS task_tag_links (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  task_id INTEGER NOT NULL,
  tag_id INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sync_id TEXT,
  FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE CASCADE,
  FOREIGN KEY (tag_id) REFERENCES tags(id) ON DELETE CASCADE,
  UNIQUE (task_id, tag_id)
);
CREATE TABLE IF NOT EXISTS task_saved_filters (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL CHECK (trim(name) <> ''),
  criteria_json TEXT NOT NULL CHECK (trim(criteria_json) <> ''),
  sort_order REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sync_id TEXT
);
CREATE TABLE IF NOT EXISTS task_saved_searches (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL CHECK (trim(name) <> ''),
  query TEXT NOT NULL CHECK (trim(query) <> ''),
  filter_sync_id TEXT,
  sort_order REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sync_id TEXT
);
)sql"));
}

void addTaskColumns(SqlConnection &database, const QStringList &taskColumns)
{
    // The column list was read before any change, and each test concerns a different column, so it
    // stays usable throughout. Existing tasks get NULL in every added column.
    if (!taskColumns.contains(QStringLiteral("due_date")))
        database.execute(QStringLiteral("ALTER TABLE tasks ADD COLUMN due_date TEXT"));
    // RESTRICT blocks deleting a series that tasks still point to, while its overrides and
    // completion tokens would go by cascade. SET NULL would clear the series but leave the
    // occurrence date, which breaks the pairing the triggers enforce.
    if (!taskColumns.contains(QStringLiteral("recurrence_series_id")))
        database.execute(QStringLiteral("ALTER TABLE tasks ADD COLUMN recurrence_series_id INTEGER "
                                        "REFERENCES task_recurrence_series(id) ON DELETE RESTRICT"));
    if (!taskColumns.contains(QStringLiteral("recurrence_occurrence_date")))
        database.execute(QStringLiteral("ALTER TABLE tasks ADD COLUMN recurrence_occurrence_date TEXT"));
    // Must follow the column additions. The unique index lets series 7 have one task per
    // occurrence date; tasks without a series stay outside it and are not limited. Creating it
    // fails if the table already holds such a duplicate.
    database.executeScript(QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_tasks_due_date ON tasks(due_date);
CREATE UNIQUE INDEX IF NOT EXISTS idx_tasks_recurrence_occurrence
  ON tasks(recurrence_series_id, recurrence_occurrence_date)
  WHERE recurrence_series_id IS NOT NULL AND recurrence_occurrence_date IS NOT NULL;
)sql"));
}

void createIndexes(SqlConnection &database)
{
    // Only tables made by createTables are named, so this works without a tasks table. The index
    // on task_tag_links leads with tag_id because the UNIQUE (task_id, tag_id) constraint already
    // serves lookups by task.
    database.executeScript(QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_task_recurrence_series_current ON task_recurrence_series(is_archived, current_occurrence_date);
CREATE INDEX IF NOT EXISTS idx_task_recurrence_overrides_series_date ON task_recurrence_overrides(series_id, occurrence_date, scope);
CREATE INDEX IF NOT EXISTS idx_task_recurrence_tokens_series_date ON task_recurrence_completion_tokens(series_id, occurrence_date);
CREATE INDEX IF NOT EXISTS idx_tags_normalized_name ON tags(normalized_name, sort_order, id);
CREATE INDEX IF NOT EXISTS idx_task_tag_links_tag_task ON task_tag_links(tag_id, task_id);
CREATE INDEX IF NOT EXISTS idx_task_saved_filters_order ON task_saved_filters(sort_order, name, id);
CREATE INDEX IF NOT EXISTS idx_task_saved_searches_order ON task_saved_searches(sort_order, name, id);
CREATE INDEX IF NOT EXISTS idx_task_saved_searches_filter ON task_saved_searches(filter_sync_id);
)sql"));
}

void createPairingTriggers(SqlConnection &database)
{
    // CREATE TRIGGER below has no IF NOT EXISTS, so a second run would fail without these drops.
    // Dropping first also means a changed trigger body reaches existing databases.
    database.execute(QStringLiteral("DROP TRIGGER IF EXISTS tasks_recurrence_pair_insert"));
    database.execute(QStringLiteral("DROP TRIGGER IF EXISTS tasks_recurrence_pair_update"));
    // IS NULL yields 0 or 1, so the comparison holds when exactly one side is set. Series 7
    // without a date gives 0 <> 1 and aborts; both set gives 0 <> 0 and both empty gives 1 <> 1,
    // and the row passes. ABORT undoes the failing statement but leaves the surrounding
    // transaction open.
    database.execute(QStringLiteral(R"sql(
CREATE TRIGGER tasks_recurrence_pair_insert
BEFORE INSERT ON tasks
WHEN (NEW.recurrence_series_id IS NULL) <> (NEW.recurrence_occurrence_date IS NULL)
BEGIN
  SELECT RAISE(ABORT, 'recurrence_series_id and recurrence_occurrence_date must be paired');
END
)sql"));
    // Fires only when the UPDATE names one of the two columns. Code that attaches or detaches a
    // task must set both in a single statement, since changing one and then the other aborts at
    // the first. Unpaired rows from before the triggers are not checked until then.
    database.execute(QStringLiteral(R"sql(
CREATE TRIGGER tasks_recurrence_pair_update
BEFORE UPDATE OF recurrence_series_id, recurrence_occurrence_date ON tasks
WHEN (NEW.recurrence_series_id IS NULL) <> (NEW.recurrence_occurrence_date IS NULL)
BEGIN
  SELECT RAISE(ABORT, 'recurrence_series_id and recurrence_occurrence_date must be paired');
END
)sql"));
}

} // namespace

void addTaskRecurrenceAndOrganization(SqlConnection &database)
{
    // First, so that the series table is there before tasks gains a column that references it.
    createTables(database);
    const QStringList taskColumns = tableColumnNames(database, QStringLiteral("tasks"));
    // An empty list means there is no tasks table, and ALTER TABLE would fail.
    if (!taskColumns.isEmpty())
        addTaskColumns(database, taskColumns);
    createIndexes(database);
    // After addTaskColumns, because the triggers refer to the columns it adds.
    if (!taskColumns.isEmpty())
        createPairingTriggers(database);
}

} // namespace orvel
