/*
 * Builds the creator tables of the SQLite schema (devices, platforms, content ideas, their links,
 * idea tasks, time entries, device categories) and holds the column additions and one backfill
 * that bring older files up to them. The creating functions send bare CREATE statements and leave
 * out, through their options, columns that a later migration version adds. The column functions
 * pass an addition mode that tolerates a present column or a missing table, so they can follow a
 * creation that already wrote the column. The one state they share is the database behind the
 * connection, so the order of the migration versions decides what each function finds there.
 */
#include "core/database/schema/creator_schema.h"

#include "core/database/schema/planner_schema.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {
namespace {

// The link tables between platforms, records and ideas share one shape.
void createLinkTable(SqlConnection &database, const QString &table, const QString &firstColumn,
                     const QString &firstParent, const QString &secondColumn, const QString &secondParent)
{
    // The pair is the primary key, so a second (1, 7) is refused; the backfill at the end relies
    // on that to drop repeats. A link goes with whichever parent is deleted first, provided
    // foreign keys are enforced on the connection. Names are pasted in unquoted and must be plain
    // SQL identifiers.
    database.execute(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (\n  ") + firstColumn
                     + QStringLiteral(" INTEGER NOT NULL REFERENCES ") + firstParent
                     + QStringLiteral("(id) ON DELETE CASCADE,\n  ") + secondColumn
                     + QStringLiteral(" INTEGER NOT NULL REFERENCES ") + secondParent
                     + QStringLiteral("(id) ON DELETE CASCADE,\n  PRIMARY KEY (") + firstColumn + QStringLiteral(", ")
                     + secondColumn + QStringLiteral(")\n)"));
}

// An empty column list means there is no table; the column is then not added.
void addIdeaTaskColumn(SqlConnection &database, const QString &column, const QString &definition)
{
    // SQLite adds a NOT NULL column only when the definition also gives a non-null default, so
    // each such definition passed in needs one.
    addColumn(database, QStringLiteral("creator_idea_tasks"), column, definition,
              ColumnAddition::UnlessPresentOrNoTable);
}

} // namespace

// With all flags on, the tables come out complete. A flag turned off obliges a later version to
// add the column, and SQLite appends added columns at the end: category_id then stands after
// created_at instead of before it. Read these tables by column name, not by position.
void createCreatorTables(SqlConnection &database, const CreatorTablesOptions &options)
{
    // SQLite accepts a reference to a category table that does not exist yet, so the two creations
    // may run in either order, but with foreign keys enforced the table must be there before
    // devices are written.
    database.execute(QStringLiteral("CREATE TABLE creator_devices (\n"
                                    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                    "  name TEXT NOT NULL,\n"
                                    "  due_date TEXT,\n")
                     + (options.includeDeviceDetails
                            ? QStringLiteral("  received_date TEXT,\n"
                                             "  category_id INTEGER REFERENCES creator_device_categories(id) "
                                             "ON DELETE SET NULL,\n")
                            : QString())
                     + QStringLiteral("  created_at TEXT NOT NULL\n)"));
    // A query sorting by name within a due date gets its order from this index only if it also
    // asks for NOCASE.
    database.execute(QStringLiteral(
        "CREATE INDEX idx_creator_devices_due_date ON creator_devices(due_date, name COLLATE NOCASE)"));
    // The index names category_id, so without the device details it has to wait for the version
    // that adds the column.
    if (options.includeDeviceDetails)
        database.execute(QStringLiteral("CREATE INDEX idx_creator_devices_category ON creator_devices(category_id)"));

    database.execute(QStringLiteral("CREATE TABLE creator_platforms (\n"
                                    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                    "  name TEXT NOT NULL,\n")
                     + (options.includePlatformPriority ? QStringLiteral("  priority INTEGER NOT NULL DEFAULT 3,\n")
                                                        : QString())
                     + QStringLiteral("  created_at TEXT NOT NULL\n)"));
    // Not unique: two platforms may bear the same name, unlike device categories.
    database.execute(
        QStringLiteral("CREATE INDEX idx_creator_platforms_name ON creator_platforms(name COLLATE NOCASE)"));

    // Completion is a flag of its own and not a status, so a published idea can also be completed.
    // Setting is_deleted keeps the row, so no cascade runs and its links and tasks stay; a real
    // DELETE takes them along.
    database.execute(
        QStringLiteral("CREATE TABLE creator_content_ideas (\n"
                       "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "  title TEXT NOT NULL,\n"
                       "  markdown_body TEXT NOT NULL DEFAULT '',\n"
                       "  status TEXT NOT NULL DEFAULT 'idea' "
                       "CHECK (status IN ('idea', 'planned', 'production', 'published')),\n")
        + (options.includePlannedDate ? QStringLiteral("  planned_date TEXT,\n") : QString())
        + QStringLiteral("  is_completed INTEGER NOT NULL DEFAULT 0,\n"
                         "  is_critical INTEGER NOT NULL DEFAULT 0,\n"
                         "  is_deleted INTEGER NOT NULL DEFAULT 0,\n"
                         "  created_at TEXT NOT NULL\n)"));
    database.execute(QStringLiteral(
        "CREATE INDEX idx_creator_content_ideas_status ON creator_content_ideas(status, created_at DESC)"));

    // Column order decides which lookup the primary key serves: the devices of platform 4 are
    // found through it, the platforms of device 9 are not. The reverse direction needs an index of
    // its own.
    createLinkTable(database, QStringLiteral("creator_platform_devices"), QStringLiteral("platform_id"),
                    QStringLiteral("creator_platforms"), QStringLiteral("device_id"), QStringLiteral("creator_devices"));
    createLinkTable(database, QStringLiteral("creator_platform_ideas"), QStringLiteral("platform_id"),
                    QStringLiteral("creator_platforms"), QStringLiteral("idea_id"),
                    QStringLiteral("creator_content_ideas"));
    createLinkTable(database, QStringLiteral("creator_device_ideas"), QStringLiteral("device_id"),
                    QStringLiteral("creator_devices"), QStringLiteral("idea_id"),
                    QStringLiteral("creator_content_ideas"));
}

// The ideas table has to exist before tasks are written. The statement already holds block_type,
// priority and planned_date, so the later versions that add them meet them here and must skip
// them; text_format, text_style and table_data come from their own additions.
void createCreatorTaskTables(SqlConnection &database)
{
    database.execute(QStringLiteral(
        "CREATE TABLE creator_idea_tasks (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  idea_id INTEGER NOT NULL REFERENCES creator_content_ideas(id) ON DELETE CASCADE,\n"
        "  parent_id INTEGER REFERENCES creator_idea_tasks(id) ON DELETE CASCADE,\n"
        "  title TEXT NOT NULL,\n"
        "  is_completed INTEGER NOT NULL DEFAULT 0,\n"
        "  block_type TEXT NOT NULL DEFAULT 'todo' CHECK (block_type IN ('paragraph', 'todo')),\n"
        "  priority INTEGER NOT NULL DEFAULT 3 CHECK (priority BETWEEN 1 AND 5),\n"
        "  planned_date TEXT,\n"
        "  sort_order REAL NOT NULL DEFAULT 0,\n"
        "  created_at TEXT NOT NULL\n"
        ")"));
    // Returns the children of one parent in display order, with id settling equal positions.
    // Because sort_order is REAL, a task can move between positions 1 and 2 by taking 1.5.
    database.execute(QStringLiteral(
        "CREATE INDEX idx_creator_idea_tasks_tree ON creator_idea_tasks(idea_id, parent_id, sort_order, id)"));
    // The target is an idea or a task depending on target_type, so target_id cannot carry a
    // foreign key. Deleting a task therefore leaves its entries in place, while deleting the idea
    // cascades to them.
    database.execute(QStringLiteral(
        "CREATE TABLE creator_time_entries (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  target_type TEXT NOT NULL CHECK (target_type IN ('idea', 'task')),\n"
        "  target_id INTEGER NOT NULL,\n"
        "  idea_id INTEGER NOT NULL REFERENCES creator_content_ideas(id) ON DELETE CASCADE,\n"
        "  started_at TEXT NOT NULL,\n"
        "  ended_at TEXT NOT NULL,\n"
        "  duration_seconds INTEGER NOT NULL,\n"
        "  category_id INTEGER,\n"
        "  platform_attributions TEXT NOT NULL DEFAULT '[]',\n"
        "  idea_title_snapshot TEXT NOT NULL DEFAULT '',\n"
        "  target_title_snapshot TEXT NOT NULL DEFAULT ''\n"
        ")"));
    database.execute(QStringLiteral(
        "CREATE INDEX idx_creator_time_entries_idea_started ON creator_time_entries(idea_id, started_at)"));
    database.execute(QStringLiteral(
        "CREATE INDEX idx_creator_time_entries_target ON creator_time_entries(target_type, target_id)"));
}

// When included, sort_order is written last, which is also where a later ALTER TABLE puts it, so
// both routes give the same column order.
void createCreatorDeviceCategoryTable(SqlConnection &database, const CreatorDeviceCategoryTableOptions &options)
{
    database.execute(QStringLiteral("CREATE TABLE creator_device_categories (\n"
                                    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                    "  name TEXT NOT NULL,\n"
                                    "  created_at TEXT NOT NULL")
                     + (options.includeSortOrder ? QStringLiteral(",\n  sort_order REAL NOT NULL DEFAULT 0")
                                                 : QString())
                     + QStringLiteral("\n)"));
    // 'Camera' and 'camera' collide here. NOCASE folds ASCII letters only, so 'Ç' and 'ç' still
    // count as two names.
    database.execute(QStringLiteral("CREATE UNIQUE INDEX idx_creator_device_categories_name "
                                    "ON creator_device_categories(name COLLATE NOCASE)"));
    if (options.includeSortOrder)
        database.execute(QStringLiteral("CREATE INDEX idx_creator_device_categories_order "
                                        "ON creator_device_categories(sort_order, id)"));
}

void addCreatorTimerSupport(SqlConnection &database)
{
    rebuildActiveTimerCoreColumns(database, QStringLiteral("active_timer_v13"));
}

void addCreatorMarkdownColumn(SqlConnection &database)
{
    if (!tableExists(database, QStringLiteral("creator_content_ideas")))
        return;
    // Existing ideas get an empty body instead of NULL, as in a newly created table.
    addColumn(database, QStringLiteral("creator_content_ideas"), QStringLiteral("markdown_body"),
              QStringLiteral("TEXT NOT NULL DEFAULT ''"), ColumnAddition::UnlessPresentOrNoTable);
}

void addCreatorBlockType(SqlConnection &database)
{
    if (!tableExists(database, QStringLiteral("creator_idea_tasks")))
        return;
    addIdeaTaskColumn(database, QStringLiteral("block_type"),
                      QStringLiteral("TEXT NOT NULL DEFAULT 'todo' CHECK (block_type IN ('paragraph', 'todo'))"));
}

void addCreatorTaskPlanning(SqlConnection &database)
{
    if (!tableExists(database, QStringLiteral("creator_idea_tasks")))
        return;
    // The default has to stay within 1 to 5, or the existing rows would break the CHECK.
    addIdeaTaskColumn(database, QStringLiteral("priority"),
                      QStringLiteral("INTEGER NOT NULL DEFAULT 3 CHECK (priority BETWEEN 1 AND 5)"));
    addIdeaTaskColumn(database, QStringLiteral("planned_date"), QStringLiteral("TEXT"));
}

void addCreatorTextFormat(SqlConnection &database)
{
    // Nullable and without a default, so tasks from before the addition read NULL here.
    addIdeaTaskColumn(database, QStringLiteral("text_format"), QStringLiteral("TEXT"));
}

void addCreatorTextStyle(SqlConnection &database)
{
    addIdeaTaskColumn(database, QStringLiteral("text_style"), QStringLiteral("TEXT"));
}

void addCreatorTableDataColumn(SqlConnection &database)
{
    addIdeaTaskColumn(database, QStringLiteral("table_data"), QStringLiteral("TEXT"));
}

// If platform 1 has device 5 and device 5 has idea 9, the pair (1, 9) is added. DISTINCT merges
// pairs reached through several devices and OR IGNORE keeps links already present, so a repeat run
// adds nothing new. Links are not removed here.
void backfillCreatorPlatformIdeaLinks(SqlConnection &database)
{
    if (!schemaHasTables(database, {QStringLiteral("creator_platform_devices"), QStringLiteral("creator_platform_ideas"),
                                    QStringLiteral("creator_device_ideas")}))
        return;
    database.execute(QStringLiteral("INSERT OR IGNORE INTO creator_platform_ideas(platform_id, idea_id) "
                                    "SELECT DISTINCT pd.platform_id, di.idea_id "
                                    "FROM creator_platform_devices AS pd "
                                    "JOIN creator_device_ideas AS di ON di.device_id = pd.device_id"));
}

} // namespace orvel
