/*
 * Tests the single schema steps for categories, the active timer and routines, each on a small
 * database shaped like the older file the step may meet. A test creates the old tables, plants
 * rows that include odd or missing values, runs one step and reads back columns, indexes and data.
 * Several tests run a step twice or leave out a table it works on, since a step has to cope with
 * files where part of the work is done or does not apply. The creation functions are also checked
 * with the options that leave out later columns.
 */
#include "bare_schema_database.h"

#include "core/database/schema/planner_schema.h"
#include "core/database/schema/routine_schema.h"
#include "core/database/schema/sync_support_schema.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::names;

// Text of every row of a one-column query, NULL written as "NULL".
QStringList texts(BareSchemaDatabase &database, const QString &sql)
{
    QStringList values;
    for (const SqlRow &row : database.db().query(sql)) {
        const SqlValue &value = row.entries().front().second;
        if (value.isNull())
            values << QStringLiteral("NULL");
        else if (value.isText())
            values << value.toText();
        else if (value.isReal())
            values << QString::number(value.toReal());
        else
            values << QString::number(value.toInteger());
    }
    return values;
}

// One option set with the columns it should give. Just one of the two parent indexes may exist, so
// each case names the one expected and the one that must be absent.
struct CategoryOptionsCase {
    const char *name;
    // The first flag adds priority and the second sort_order; an empty initialiser asks for both.
    CategoryTimeTablesOptions options;
    QStringList columns;
    const char *parentIndex;
    const char *absentIndex;
};

// The sort_order flag also decides the parent index: idx_categories_parent_order with the column,
// idx_categories_parent without it. The priority flag has no effect on the index.
TEST(PlannerLadderSteps, CategoryTablesTakeOnlyTheColumnsTheirOptionsAsk)
{
    const CategoryOptionsCase cases[] = {
        {"new file", {}, names({"id", "name", "parent_id", "created_at", "sort_order", "priority", "is_deleted"}),
         "idx_categories_parent_order", "idx_categories_parent"},
        {"version 5", {false, false}, names({"id", "name", "parent_id", "created_at", "is_deleted"}),
         "idx_categories_parent", "idx_categories_parent_order"},
        {"priority only", {true, false}, names({"id", "name", "parent_id", "created_at", "priority", "is_deleted"}),
         "idx_categories_parent", "idx_categories_parent_order"},
        {"sort order only", {false, true}, names({"id", "name", "parent_id", "created_at", "sort_order", "is_deleted"}),
         "idx_categories_parent_order", "idx_categories_parent"},
    };
    for (const CategoryOptionsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, because tables left by the previous option set would hide
        // what this one creates.
        BareSchemaDatabase database;
        createCategoryTimeTables(database.db(), c.options);
        EXPECT_EQ(database.columns(QStringLiteral("categories")), c.columns);
        EXPECT_TRUE(database.exists(QStringLiteral("index"), QString::fromLatin1(c.parentIndex)));
        EXPECT_FALSE(database.exists(QStringLiteral("index"), QString::fromLatin1(c.absentIndex)));
        // time_entries has the same shape under every option set, with category_id and platform_id
        // included.
        EXPECT_EQ(database.columns(QStringLiteral("time_entries")),
                  names({"id", "task_id", "started_at", "ended_at", "duration_seconds", "category_id", "platform_id"}));
        EXPECT_TRUE(database.exists(QStringLiteral("index"), QStringLiteral("idx_time_entries_task")));
    }
    // The loop checks the index by name only, so its column is checked here on a separate
    // database.
    BareSchemaDatabase version5;
    createCategoryTimeTables(version5.db(), {false, false});
    EXPECT_EQ(version5.indexColumns(QStringLiteral("idx_categories_parent")), names({"parent_id"}));
}

// Numbering starts at 1 again under each parent. The roots are ordered A, b, c, so ids 2, 1, 3 get
// 1, 2, 3. Under parent 1 the order is y (5), Y (6), z (4), which gives them 1, 2, 3; a
// case-sensitive sort would put Y first. Under parent 2, x gets 1.
TEST(PlannerLadderSteps, Version9NumbersSiblingsByNameIgnoringCaseAndRootsAmongThemselves)
{
    BareSchemaDatabase database;
    // The version 5 shape has no sort_order yet, so the step has to add the column as well as fill
    // it.
    createCategoryTimeTables(database.db(), {false, false});
    // Ids out of name order, so numbering by id instead of name shows; "Y" and "y"
    // tie without regard to case and fall back to their ids.
    database.run(QStringLiteral(R"sql(
INSERT INTO categories (id, name, parent_id, created_at) VALUES
  (1, 'b', NULL, 'a'), (2, 'A', NULL, 'a'), (3, 'c', NULL, 'a'),
  (4, 'z', 1, 'a'), (5, 'y', 1, 'a'), (6, 'Y', 1, 'a'),
  (7, 'x', 2, 'a')
)sql"));

    addCategorySortOrder(database.db());

    EXPECT_EQ(texts(database, QStringLiteral("SELECT sort_order FROM categories ORDER BY id")),
              names({"2", "1", "3", "3", "1", "2", "1"}));
    EXPECT_EQ(database.indexColumns(QStringLiteral("idx_categories_parent_order")), names({"parent_id", "sort_order"}));
    // The step adds the new index beside the old one, whereas creating the tables with sort_order
    // makes only the new one.
    EXPECT_TRUE(database.exists(QStringLiteral("index"), QStringLiteral("idx_categories_parent")));
}

// active_timer as version 8 created it: twelve columns, five target types.
void createVersion8ActiveTimer(BareSchemaDatabase &database)
{
    database.run(QStringLiteral(R"sql(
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

// The running timer must survive the rebuild. Its id, target and start time are carried over,
// while the other values, such as category 3 and the 90 elapsed seconds, go with their columns.
TEST(PlannerLadderSteps, Version10AddsCategoryTimeAndCutsTheTimerToItsFourFirstColumns)
{
    BareSchemaDatabase database;
    createCategoryTimeTables(database.db(), {false, false});
    createVersion8ActiveTimer(database);
    database.run(QStringLiteral("INSERT INTO active_timer (id, target_type, target_id, started_at, category_id_at_start, "
                                "elapsed_seconds, last_observed_at) "
                                "VALUES (1, 'routine', 7, '2024-05-01T08:00:00.000', 3, 90, '2024-05-01T08:01:30.000')"));

    addCategoryTimerSupport(database.db());

    EXPECT_EQ(database.columns(QStringLiteral("active_timer")),
              names({"id", "target_type", "target_id", "started_at"}));
    EXPECT_EQ(texts(database, QStringLiteral("SELECT id || '|' || target_type || '|' || target_id || '|' || started_at "
                                             "FROM active_timer")),
              names({"1|routine|7|2024-05-01T08:00:00.000"}));
    // No table named active_timer_v9 may remain beside the finished active_timer.
    EXPECT_FALSE(database.exists(QStringLiteral("table"), QStringLiteral("active_timer_v9")));
    EXPECT_EQ(database.columns(QStringLiteral("category_time_entries")),
              names({"id", "category_id", "started_at", "ended_at", "duration_seconds"}));
    EXPECT_EQ(database.indexColumns(QStringLiteral("idx_category_time_entries_category_started")),
              names({"category_id", "started_at"}));
    // The rebuilt table keeps its checks.
    database.run(QStringLiteral("DELETE FROM active_timer"));
    EXPECT_THROW(database.run(QStringLiteral("INSERT INTO active_timer VALUES (1, 'creator_platform', 1, 'a')")),
                 SqliteError);
    // The type is an allowed one here, which leaves the id of 2 as the reason for the refusal.
    EXPECT_THROW(database.run(QStringLiteral("INSERT INTO active_timer VALUES (2, 'task', 1, 'a')")), SqliteError);
}

// A file without active_timer gets none from this step. Where the timer exists, its row keeps its
// place and reads NULL in the new column.
TEST(PlannerLadderSteps, Version65AddsThePlatformSnapshotOnceAndOnlyWhereThereIsATimer)
{
    BareSchemaDatabase withoutTimer;
    addActiveTimerPlatformSnapshot(withoutTimer.db());
    EXPECT_FALSE(withoutTimer.exists(QStringLiteral("table"), QStringLiteral("active_timer")));

    BareSchemaDatabase database;
    database.run(QStringLiteral("CREATE TABLE active_timer (id INTEGER PRIMARY KEY CHECK (id = 1), "
                                "target_type TEXT NOT NULL, target_id INTEGER NOT NULL, started_at TEXT NOT NULL, "
                                "last_observed_at TEXT NOT NULL)"));
    database.run(QStringLiteral("INSERT INTO active_timer VALUES (1, 'task', 4, 'a', 'b')"));
    addActiveTimerPlatformSnapshot(database.db());
    // SQLite refuses to add a column that already exists, so the second call passes only if the
    // step looks for the column first.
    addActiveTimerPlatformSnapshot(database.db());
    EXPECT_EQ(database.columns(QStringLiteral("active_timer")),
              names({"id", "target_type", "target_id", "started_at", "last_observed_at", "platform_id_at_start"}));
    EXPECT_EQ(texts(database, QStringLiteral("SELECT platform_id_at_start FROM active_timer")), names({"NULL"}));
}

// The two flags state which optional columns to expect: category_id on routines and
// completion_count on routine_completions.
struct RoutineOptionsCase {
    const char *name;
    // The first flag asks for the category and the second for the count; an empty initialiser
    // gives both.
    RoutineTablesOptions options;
    bool hasCategory;
    bool hasCount;
};

// The two options are independent, so all four combinations are tried. idx_routines_category
// follows the category option, because without the column there is nothing to index.
TEST(RoutineLadderSteps, RoutineTablesTakeOnlyTheColumnsTheirOptionsAsk)
{
    const QStringList routineColumns = names({"id", "title", "created_at", "is_archived", "scheduled_weekdays",
                                              "completion_mode", "completion_target", "completion_target_history"});
    const QStringList completionColumns = names({"routine_id", "date", "completed_at"});
    const RoutineOptionsCase cases[] = {
        {"new file", {}, true, true},
        {"version 3", {false, false}, false, false},
        {"category only", {true, false}, true, false},
        {"count only", {false, true}, false, true},
    };
    for (const RoutineOptionsCase &c : cases) {
        SCOPED_TRACE(c.name);
        BareSchemaDatabase database;
        createCategoryTimeTables(database.db()); // the target of routines.category_id
        createRoutineTables(database.db(), c.options);
        // An optional column comes last in its table, so the expected list is the common one with
        // a name appended.
        EXPECT_EQ(database.columns(QStringLiteral("routines")),
                  c.hasCategory ? routineColumns + names({"category_id"}) : routineColumns);
        EXPECT_EQ(database.exists(QStringLiteral("index"), QStringLiteral("idx_routines_category")), c.hasCategory);
        EXPECT_EQ(database.columns(QStringLiteral("routine_completions")),
                  c.hasCount ? completionColumns + names({"completion_count"}) : completionColumns);
        EXPECT_EQ(database.indexColumns(QStringLiteral("idx_routine_completions_date")), names({"date"}));
        // The primary key of a day's completion holds in every shape.
        database.run(QStringLiteral("INSERT INTO routines (id, title, created_at) VALUES (1, 'r', 'a')"));
        database.run(QStringLiteral("INSERT INTO routine_completions (routine_id, date, completed_at) "
                                    "VALUES (1, '2024-06-01', 'a')"));
        // Only completed_at differs from the first insert, so the refusal comes from the pair of
        // routine and date.
        EXPECT_THROW(database.run(QStringLiteral("INSERT INTO routine_completions (routine_id, date, completed_at) "
                                                 "VALUES (1, '2024-06-01', 'b')")),
                     SqliteError);
    }
}

// Runs the step first on a file without creator_platforms and then again after that table appears.
// The second run has to add the missing link table without adding platform_attributions twice.
TEST(RoutineLadderSteps, Version30ResetsEmptyWeekdayListsAndAddsPlatformAttributions)
{
    BareSchemaDatabase database;
    database.run(QStringLiteral("CREATE TABLE routines (id INTEGER PRIMARY KEY, title TEXT, scheduled_weekdays TEXT)"));
    database.run(QStringLiteral("CREATE TABLE routine_time_entries (id INTEGER PRIMARY KEY, routine_id INTEGER)"));
    // Rows 1 to 4 count as having no weekdays: empty text, an empty list, NULL and plain
    // whitespace. Row 5 has real days and is kept. Row 6 is kept too, because the step does not
    // trim the blanks around the brackets; the completion history step further down does treat a
    // padded list as empty.
    database.run(QStringLiteral("INSERT INTO routines (id, scheduled_weekdays) VALUES "
                                "(1, ''), (2, '[]'), (3, NULL), (4, ' \t\n'), (5, '[1,3]'), (6, ' [] ')"));

    addRoutinePlatformSupport(database.db());

    EXPECT_EQ(texts(database, QStringLiteral("SELECT scheduled_weekdays FROM routines ORDER BY id")),
              names({"[1,2,3,4,5,6,7]", "[1,2,3,4,5,6,7]", "[1,2,3,4,5,6,7]", "[1,2,3,4,5,6,7]", "[1,3]", " [] "}));
    EXPECT_EQ(database.columns(QStringLiteral("routine_time_entries")),
              names({"id", "routine_id", "platform_attributions"}));
    // Without creator_platforms the link table waits for the creation routine.
    EXPECT_FALSE(database.exists(QStringLiteral("table"), QStringLiteral("routine_platforms")));

    // The table that was missing on the first run. With it in place the same step can create
    // routine_platforms and its index.
    database.run(QStringLiteral("CREATE TABLE creator_platforms (id INTEGER PRIMARY KEY)"));
    addRoutinePlatformSupport(database.db());
    EXPECT_TRUE(database.exists(QStringLiteral("table"), QStringLiteral("routine_platforms")));
    EXPECT_TRUE(database.exists(QStringLiteral("index"), QStringLiteral("idx_routine_platforms_platform")));
    EXPECT_EQ(database.columns(QStringLiteral("routine_time_entries")),
              names({"id", "routine_id", "platform_attributions"}));
}

// A routine that predates the column is filled with all seven days. The file also has no
// routine_time_entries, so the step must not depend on that table.
TEST(RoutineLadderSteps, Version30AddsTheWeekdaysColumnWithEveryDay)
{
    BareSchemaDatabase database;
    database.run(QStringLiteral("CREATE TABLE routines (id INTEGER PRIMARY KEY, title TEXT)"));
    database.run(QStringLiteral("INSERT INTO routines (id) VALUES (1)"));
    addRoutinePlatformSupport(database.db());
    EXPECT_EQ(texts(database, QStringLiteral("SELECT scheduled_weekdays FROM routines")), names({"[1,2,3,4,5,6,7]"}));
}

// routine_time_entries and creator_platforms are present on purpose: the platform step changes or
// uses them elsewhere, yet must leave them alone when there is no routines table.
TEST(RoutineLadderSteps, StepsLeaveAFileWithoutRoutinesAlone)
{
    BareSchemaDatabase database;
    database.run(QStringLiteral("CREATE TABLE routine_time_entries (id INTEGER PRIMARY KEY)"));
    database.run(QStringLiteral("CREATE TABLE creator_platforms (id INTEGER PRIMARY KEY)"));
    // Comparing the whole schema listing catches a new table, index or column, whichever of the
    // three steps would add it.
    const QStringList before = database.master();
    addRoutinePlatformSupport(database.db());
    addRoutineCompletionSupport(database.db());
    addRoutineCompletionTargetHistory(database.db());
    EXPECT_EQ(database.master(), before);
}

// Two starting points: a file without the completion columns, and one that has them without
// constraints and so may hold values the newer schema refuses.
TEST(RoutineLadderSteps, Version31AddsCompletionColumnsAndResetsBadValues)
{
    BareSchemaDatabase withoutColumns;
    withoutColumns.run(QStringLiteral("CREATE TABLE routines (id INTEGER PRIMARY KEY, title TEXT)"));
    withoutColumns.run(QStringLiteral("INSERT INTO routines (id) VALUES (1)"));
    addRoutineCompletionSupport(withoutColumns.db());
    EXPECT_EQ(texts(withoutColumns, QStringLiteral("SELECT completion_mode || '/' || completion_target FROM routines")),
              names({"repetitions/1"}));
    // The added column comes with a check on its mode, so an unknown mode is refused from now on.
    EXPECT_THROW(withoutColumns.run(QStringLiteral("UPDATE routines SET completion_mode = 'weekly'")), SqliteError);

    // Columns of an older shape, without constraints, holding what such a file can hold.
    BareSchemaDatabase database;
    database.run(QStringLiteral("CREATE TABLE routines (id INTEGER PRIMARY KEY, completion_mode TEXT, "
                                "completion_target INTEGER)"));
    // Rows 1 and 5 hold accepted pairs and stay as they are. Rows 2, 3 and 4 become repetitions/1:
    // an unknown mode with target 0, two NULLs, and "Duration" with -2. The mode is compared with
    // regard to case, so "Duration" is not taken for "duration".
    database.run(QStringLiteral("INSERT INTO routines VALUES (1, 'duration', 45), (2, 'weekly', 0), "
                                "(3, NULL, NULL), (4, 'Duration', -2), (5, 'repetitions', 1)"));
    addRoutineCompletionSupport(database.db());
    EXPECT_EQ(texts(database, QStringLiteral("SELECT completion_mode || '/' || completion_target FROM routines "
                                             "ORDER BY id")),
              names({"duration/45", "repetitions/1", "repetitions/1", "repetitions/1", "repetitions/1"}));
    EXPECT_EQ(database.columns(QStringLiteral("routines")), names({"id", "completion_mode", "completion_target"}));
}

// Each day needs as many tokens as its completion_count says. Routine 4 on 1 June has a count of 3
// and one token, so two are added; on 2 June the count of 1 is already met; routine 5 has a count
// of 2 and no token, so two are added. That makes 6 with the two already there. Added tokens take
// completed_at from the day's row, since the real time of each single completion is not stored.
TEST(RoutineLadderSteps, Version52BackfillsMissingTokensAndStopsQueueingDayCompletions)
{
    BareSchemaDatabase database;
    createCategoryTimeTables(database.db());
    createRoutineTables(database.db());
    createRoutineCompletionTokenTable(database.db());
    createSyncOutboxTable(database.db());
    database.run(QStringLiteral("INSERT INTO routines (id, title, created_at) VALUES (4, 'r', 'a'), (5, 's', 'a')"));
    database.run(QStringLiteral("INSERT INTO routine_completions (routine_id, date, completed_at, completion_count) "
                                "VALUES (4, '2024-06-01', '2024-06-01T07:00:00.000Z', 3), "
                                "(4, '2024-06-02', '2024-06-02T07:00:00.000Z', 1), "
                                "(5, '2024-06-01', '2024-06-01T09:00:00.000Z', 2)"));
    database.run(QStringLiteral("INSERT INTO routine_completion_tokens (routine_id, date, completed_at) VALUES "
                                "(4, '2024-06-01', '2024-06-01T06:00:00.000Z'), "
                                "(4, '2024-06-02', '2024-06-02T07:00:00.000Z')"));
    // What the day completions' sync left behind: a trigger and queued rows.
    database.run(QStringLiteral("CREATE TRIGGER sync_routine_completions_insert AFTER INSERT ON routine_completions "
                                "BEGIN SELECT 1; END"));
    // The routines row is there to show that the clean-up goes by entity type and does not empty
    // the queue.
    database.run(QStringLiteral(
        "INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, created_at) VALUES "
        "('routine_completions', '4:2024-06-01', 'upsert', 'a', 'a'), ('routines', 'k', 'upsert', 'a', 'a')"));

    addRoutineCompletionTokenSupport(database.db());

    EXPECT_EQ(texts(database, QStringLiteral("SELECT routine_id || ' ' || date || ' ' || completed_at "
                                             "FROM routine_completion_tokens ORDER BY id")),
              names({"4 2024-06-01 2024-06-01T06:00:00.000Z", "4 2024-06-02 2024-06-02T07:00:00.000Z",
                     "4 2024-06-01 2024-06-01T07:00:00.000Z", "4 2024-06-01 2024-06-01T07:00:00.000Z",
                     "5 2024-06-01 2024-06-01T09:00:00.000Z", "5 2024-06-01 2024-06-01T09:00:00.000Z"}));
    // Six distinct values mean that each token has its own sync_id, including the two inserted
    // above without one.
    EXPECT_EQ(database.count(QStringLiteral("SELECT count(DISTINCT sync_id) FROM routine_completion_tokens "
                                            "WHERE sync_id IS NOT NULL")),
              6);
    EXPECT_EQ(database.count(QStringLiteral("SELECT count(*) FROM sync_outbox "
                                            "WHERE entity_type = 'routine_completions'")),
              0);
    EXPECT_EQ(database.count(QStringLiteral("SELECT count(*) FROM sync_outbox WHERE entity_type = 'routines'")), 1);
    EXPECT_FALSE(database.exists(QStringLiteral("trigger"), QStringLiteral("sync_routine_completions_insert")));
    // Queueing moves from the day rows to the tokens: the old trigger is gone and one for token
    // inserts exists.
    EXPECT_TRUE(database.exists(QStringLiteral("trigger"), QStringLiteral("sync_routine_completion_tokens_insert")));

    // A second run finds nothing missing.
    addRoutineCompletionTokenSupport(database.db());
    // The counts are now met, for example 3 tokens for a count of 3, so running the step again
    // adds none.
    EXPECT_EQ(database.count(QStringLiteral("SELECT count(*) FROM routine_completion_tokens")), 6);
}

// With no routine_completions table there are no counts to fill up. The step still creates the
// token table and sync_outbox, but no rows.
TEST(RoutineLadderSteps, Version52WithoutDayCompletionsOnlyBringsTheTokenTable)
{
    BareSchemaDatabase database;
    database.run(QStringLiteral("CREATE TABLE routines (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT)"));
    addRoutineCompletionTokenSupport(database.db());
    EXPECT_TRUE(database.exists(QStringLiteral("table"), QStringLiteral("routine_completion_tokens")));
    EXPECT_TRUE(database.exists(QStringLiteral("table"), QStringLiteral("sync_outbox")));
    EXPECT_EQ(database.count(QStringLiteral("SELECT count(*) FROM routine_completion_tokens")), 0);
}

// The history starts with one entry that holds the current mode and target, dated to the UTC day
// on which the routine was created. A history that already has entries is left alone, and a
// creation time that gives no date leaves the list empty.
TEST(RoutineLadderSteps, Version62SnapshotsTheTargetFromTheDayOfCreation)
{
    BareSchemaDatabase database;
    // Nullable columns, as an older file may hold them.
    database.run(QStringLiteral("CREATE TABLE routines (id INTEGER PRIMARY KEY, created_at TEXT, "
                                "completion_mode TEXT, completion_target INTEGER, completion_target_history TEXT)"));
    // Row 2 stays on 5 March although Berlin is already on the 6th. Row 3 has no zone and keeps
    // its written day. In row 4, 04:30 at +05:00 is 23:30 UTC on 5 March, its NULL mode and target
    // become repetitions and 1, and its padded list counts as empty. Row 6 keeps its old entry.
    // Rows 7 and 8 have no readable date and end with an empty list.
    database.run(QStringLiteral(R"sql(
INSERT INTO routines VALUES
  (1, '2024-03-05T22:30:00.000Z', 'duration', 45, '[]'),
  (2, '2024-03-05T23:30:00.000Z', 'repetitions', 2, ''),
  (3, '2024-03-06T00:30:00.000', 'repetitions', 3, NULL),
  (4, '2024-03-06T04:30:00+05:00', NULL, NULL, '  []  '),
  (5, '2024-03-05', 'duration', 20, '[]'),
  (6, '2024-03-05T10:00:00.000Z', 'duration', 30, '[{"effective_date":"2020-01-01","mode":"repetitions","target":2}]'),
  (7, 'dün', 'duration', 30, '[]'),
  (8, NULL, 'duration', 30, '[]')
)sql"));

    addRoutineCompletionTargetHistory(database.db());

    // TZ is Europe/Berlin: 23:30 UTC is already the next local day, 00:30 local is still
    // the previous UTC day, so reading a zone the wrong way moves the date.
    EXPECT_EQ(texts(database, QStringLiteral("SELECT completion_target_history FROM routines ORDER BY id")),
              names({R"([{"effective_date":"2024-03-05","mode":"duration","target":45}])",
                     R"([{"effective_date":"2024-03-05","mode":"repetitions","target":2}])",
                     R"([{"effective_date":"2024-03-06","mode":"repetitions","target":3}])",
                     R"([{"effective_date":"2024-03-05","mode":"repetitions","target":1}])",
                     R"([{"effective_date":"2024-03-05","mode":"duration","target":20}])",
                     R"([{"effective_date":"2020-01-01","mode":"repetitions","target":2}])", "[]", "[]"}));
}

// Here the history column is missing and has to be added before it can be filled.
TEST(RoutineLadderSteps, Version62AddsTheHistoryColumnAndFillsIt)
{
    BareSchemaDatabase database;
    database.run(QStringLiteral("CREATE TABLE routines (id INTEGER PRIMARY KEY, created_at TEXT NOT NULL, "
                                "completion_mode TEXT NOT NULL DEFAULT 'repetitions', "
                                "completion_target INTEGER NOT NULL DEFAULT 1)"));
    // One second before midnight UTC on New Year's Eve. In Berlin it is already 1 January, so a
    // local date would put the entry into 2024.
    database.run(QStringLiteral("INSERT INTO routines (id, created_at, completion_target) "
                                "VALUES (1, '2023-12-31T23:59:59.000Z', 4)"));
    addRoutineCompletionTargetHistory(database.db());
    EXPECT_EQ(database.columns(QStringLiteral("routines")),
              names({"id", "created_at", "completion_mode", "completion_target", "completion_target_history"}));
    EXPECT_EQ(texts(database, QStringLiteral("SELECT completion_target_history FROM routines")),
              names({R"([{"effective_date":"2023-12-31","mode":"repetitions","target":4}])"}));
}

} // namespace
} // namespace orvel
