/*
 * Runs statements against the full planner schema and checks which ones its triggers, CHECK,
 * UNIQUE and foreign key rules refuse. The first test walks a table of statements in order on one
 * database, where accepted statements change the rows that later ones meet. The other two cover
 * the limits of the update trigger and what happens to dependent rows when a category or platform
 * is deleted.
 */
#include "schema_test_database.h"

namespace orvel {
namespace {

using testing::SchemaTestDatabase;

// One statement with its expected result. The name only labels failures. The message is a fragment
// to look for, because SQLite appends details such as the column names to texts like "UNIQUE
// constraint failed".
struct GuardCase {
    const char *name;
    const char *statement;
    const char *message; // empty: the statement succeeds
};

// Run in order on one file that holds task 1 (category 3) and series 1.
const GuardCase kGuards[] = {
    {"insert with category and platform", "INSERT INTO tasks (title, created_at, updated_at, category_id, platform_id) "
                                          "VALUES ('x', 'a', 'a', 3, 5)",
     "task_category_platform_conflict"},
    {"update to both", "UPDATE tasks SET platform_id = 5 WHERE id = 1", "task_category_platform_conflict"},
    {"update swapping category for platform", "UPDATE tasks SET category_id = NULL, platform_id = 5 WHERE id = 1", ""},
    {"series without occurrence", "INSERT INTO tasks (title, created_at, updated_at, recurrence_series_id) "
                                  "VALUES ('x', 'a', 'a', 1)",
     "recurrence_series_id and recurrence_occurrence_date must be paired"},
    {"occurrence without series", "UPDATE tasks SET recurrence_occurrence_date = '2024-05-01' WHERE id = 1",
     "recurrence_series_id and recurrence_occurrence_date must be paired"},
    {"both in one update", "UPDATE tasks SET recurrence_series_id = 1, recurrence_occurrence_date = '2024-05-01' "
                           "WHERE id = 1",
     ""},
    {"second task of one occurrence", "INSERT INTO tasks (title, created_at, updated_at, recurrence_series_id, "
                                      "recurrence_occurrence_date) VALUES ('x', 'a', 'a', 1, '2024-05-01')",
     "UNIQUE constraint failed"},
    {"series with category and platform", "INSERT INTO task_recurrence_series (title, frequency, start_date, "
                                          "current_occurrence_date, created_at, updated_at, category_id, platform_id) "
                                          "VALUES ('s', 'daily', 'd', 'd', 'a', 'a', 3, 1)",
     "CHECK constraint failed"},
    {"deleting a series that has tasks", "DELETE FROM task_recurrence_series WHERE id = 1", "FOREIGN KEY constraint failed"},
    {"second current focus", "UPDATE tasks SET is_current_focus = 1", ""},
    {"another current focus", "INSERT INTO tasks (title, created_at, updated_at, is_current_focus) VALUES ('x', 'a', 'a', 1)",
     "UNIQUE constraint failed"},
};

// The order of the cases carries meaning. Swapping the category for the platform frees task 1 from
// the conflict, and pairing it with series 1 on 2024-05-01 sets up both the duplicate occurrence
// and the refused deletion of the series. The focus update has no WHERE and succeeds because task
// 1 is still the only task, which holds only if each earlier insert was refused. A new case that
// adds a task must go after it.
TEST(PlannerGuards, RefuseBrokenInvariantsWithTheirMessages)
{
    SchemaTestDatabase database;
    SqlConnection &db = database.db();
    // Explicit ids, because the statements in the table refer to category 3, platform 5, task 1
    // and series 1 by number.
    db.execute(QStringLiteral("INSERT INTO categories (id, name, created_at) VALUES (3, 'Kategori', 'a')"));
    db.execute(QStringLiteral("INSERT INTO creator_platforms (id, name, created_at) VALUES (5, 'YouTube', 'a')"));
    db.execute(QStringLiteral("INSERT INTO tasks (id, title, created_at, updated_at, category_id) VALUES (1, 't', 'a', 'a', 3)"));
    db.execute(QStringLiteral("INSERT INTO task_recurrence_series (id, title, frequency, start_date, "
                              "current_occurrence_date, created_at, updated_at) VALUES (1, 's', 'daily', 'd', 'd', 'a', 'a')"));
    for (const GuardCase &c : kGuards) {
        SCOPED_TRACE(c.name);
        const QString message = QString::fromLatin1(c.message);
        if (message.isEmpty()) {
            EXPECT_NO_THROW(db.execute(QString::fromLatin1(c.statement)));
            continue;
        }
        // A refused statement is rolled back by SQLite as a whole, so the next case meets the same
        // rows as before.
        try {
            db.execute(QString::fromLatin1(c.statement));
            // ADD_FAILURE does not end the test. The later cases still run, but on data that the
            // accepted statement has changed, so the first failure is the one to look at.
            ADD_FAILURE() << "the statement was accepted";
        } catch (const SqliteError &error) {
            EXPECT_TRUE(error.message().contains(message)) << error.message().toStdString();
        }
    }
}

// A row that already breaks the rule must stay editable in its other columns, while a write to an
// assignment column is still checked.
TEST(PlannerGuards, UpdateGuardWatchesOnlyTheAssignmentColumns)
{
    SchemaTestDatabase database;
    SqlConnection &db = database.db();
    // A file without the table check can hold both ids; editing the title must still work.
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    // The insert trigger would refuse the row even with CHECK constraints ignored, so both have to
    // be out of the way to plant it.
    db.execute(QStringLiteral("DROP TRIGGER tasks_assignment_insert_guard"));
    db.execute(QStringLiteral("INSERT INTO tasks (id, title, created_at, updated_at, category_id, platform_id) "
                              "VALUES (1, 't', 'a', 'a', 3, 5)"));
    // Switched back before the updates, so that they run under the normal rules.
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    EXPECT_NO_THROW(db.execute(QStringLiteral("UPDATE tasks SET title = 'yeni' WHERE id = 1")));
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE tasks SET category_id = 4 WHERE id = 1")), SqliteError);
}

// Three outcomes for dependent rows: subcategories and category time entries are deleted, routines
// stay without a category, and a platform with time entries cannot be deleted.
TEST(PlannerGuards, DeletesCascadeAsTheForeignKeysSay)
{
    SchemaTestDatabase database;
    SqlConnection &db = database.db();
    db.execute(QStringLiteral("INSERT INTO categories (id, name, created_at) VALUES (1, 'Üst', 'a')"));
    db.execute(QStringLiteral("INSERT INTO categories (id, name, created_at, parent_id) VALUES (2, 'Alt', 'a', 1)"));
    // The time entry and the routine belong to category 2, while category 1 is the one deleted.
    // They are reached only if the deletion first cascades to the child category.
    db.execute(QStringLiteral("INSERT INTO category_time_entries (category_id, started_at, ended_at, duration_seconds) "
                              "VALUES (2, '2024-05-01T08:00:00.000Z', '2024-05-01T09:00:00.000Z', 60)"));
    db.execute(QStringLiteral("INSERT INTO routines (id, title, created_at, category_id) VALUES (1, 'r', 'a', 2)"));
    db.execute(QStringLiteral("INSERT INTO creator_platforms (id, name, created_at) VALUES (5, 'YouTube', 'a')"));
    db.execute(QStringLiteral("INSERT INTO platform_time_entries (platform_id, started_at, ended_at, duration_seconds) "
                              "VALUES (5, '2024-05-01T08:00:00.000Z', '2024-05-01T09:00:00.000Z', 60)"));

    db.execute(QStringLiteral("DELETE FROM categories WHERE id = 1"));
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM categories")), 0);
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM category_time_entries")), 0);
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM routines WHERE category_id IS NULL")), 1);
    // Platform 5 still has its time entry, and here that blocks the deletion instead of being
    // deleted with it.
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM creator_platforms WHERE id = 5")), SqliteError);
}

} // namespace
} // namespace orvel
