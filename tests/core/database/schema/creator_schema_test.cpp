/*
 * Pins down the creator part of the database schema. Two lists hold the expected columns of tables
 * and indexes, and one test compares them with a freshly created full database. The other tests
 * use a bare database: some with the creator tables already built, to try constraints, foreign
 * keys and second runs, and some that build older table forms and upgrade them step by step. Two
 * data steps are covered as well, one that fills in missing platform and idea links and one that
 * widens active_timer without losing its row.
 */
#include "creator_test_schema.h"
#include "schema_test_database.h"

#include "core/database/schema/creator_platform_goal_schema.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;
using testing::names;

// A table with its full column list. The order counts as well as the names, because the lists are
// compared element by element.
struct TableColumns {
    const char *table;
    QStringList columns;
};

// The version 91 column order of a new file, sync and timer history columns included.
const TableColumns kCreatorTables[] = {
    {"creator_device_categories", names({"id", "name", "created_at", "sort_order", "package_seed", "sync_id"})},
    {"creator_devices", names({"id", "name", "due_date", "received_date", "category_id", "created_at", "sync_id"})},
    {"creator_platforms", names({"id", "name", "priority", "created_at", "sync_id"})},
    {"creator_content_ideas",
     names({"id", "title", "markdown_body", "status", "planned_date", "is_completed", "is_critical", "is_deleted",
            "created_at", "production_stage_sync_id", "sync_id"})},
    {"creator_platform_devices", names({"platform_id", "device_id", "sync_id"})},
    {"creator_platform_ideas", names({"platform_id", "idea_id", "sync_id"})},
    {"creator_device_ideas", names({"device_id", "idea_id", "sync_id"})},
    {"creator_idea_tasks",
     names({"id", "idea_id", "parent_id", "title", "is_completed", "block_type", "priority", "planned_date",
            "sort_order", "created_at", "text_format", "text_style", "table_data", "sync_id"})},
    {"creator_time_entries",
     names({"id", "target_type", "target_id", "idea_id", "started_at", "ended_at", "duration_seconds", "category_id",
            "platform_attributions", "idea_title_snapshot", "target_title_snapshot", "sync_id", "note", "source"})},
    {"creator_collaboration_statuses", names({"id", "name", "sort_order", "created_at", "updated_at", "sync_id"})},
    {"creator_collaborations",
     names({"id", "title", "status_sync_id", "created_at", "updated_at", "sync_id", "details_json"})},
    {"creator_collaboration_ideas", names({"collaboration_id", "idea_id", "sync_id"})},
    {"creator_collaboration_devices", names({"collaboration_id", "device_id", "sync_id"})},
    {"creator_production_stages",
     names({"id", "sync_id", "name", "base_status", "sort_order", "is_archived", "created_at", "updated_at",
            "package_seed"})},
    {"creator_workflow_packages",
     names({"id", "sync_id", "name", "item_count", "package_json", "created_at", "updated_at"})},
    {"creator_workflow_applications",
     names({"id", "sync_id", "package_sync_id", "item_id", "target_sync_id", "application_json", "created_at"})},
    {"creator_workspace_documents", names({"id", "sync_id", "document_json", "created_at", "package_seed"})},
    {"creator_custom_field_definitions",
     names({"id", "sync_id", "scope", "field_type", "name", "options_json", "sort_order", "is_archived", "created_at",
            "updated_at"})},
    {"creator_custom_field_values",
     names({"id", "sync_id", "field_sync_id", "scope", "device_id", "idea_id", "collaboration_id", "value_text",
            "created_at", "updated_at"})},
    {"creator_platform_goals",
     names({"id", "platform_id", "name", "period", "target_count", "manual_progress", "manual_progress_period_start",
            "routine_id", "created_at", "updated_at", "sync_id"})},
    {"creator_platform_goal_progress_events",
     names({"id", "goal_id", "period_start", "delta", "created_at", "sync_id"})},
};

// An index with its key columns in order. A column sorted downwards is written with ' DESC' after
// its name, in the same form the test builds from the database.
struct IndexColumns {
    const char *index;
    QStringList columns;
};

// Only the indexes named here are checked, so a new index has to be added by hand. The order
// inside each entry matters: SQLite can search by the leading columns of an index, but not by a
// later column alone, and an id at the end gives rows with equal values a fixed order.
const IndexColumns kCreatorIndexes[] = {
    {"idx_creator_device_categories_name", names({"name"})},
    {"idx_creator_device_categories_order", names({"sort_order", "id"})},
    {"idx_creator_devices_due_date", names({"due_date", "name"})},
    {"idx_creator_devices_category", names({"category_id"})},
    {"idx_creator_platforms_name", names({"name"})},
    {"idx_creator_content_ideas_status", names({"status", "created_at DESC"})},
    {"idx_creator_idea_tasks_tree", names({"idea_id", "parent_id", "sort_order", "id"})},
    {"idx_creator_time_entries_idea_started", names({"idea_id", "started_at"})},
    {"idx_creator_time_entries_target", names({"target_type", "target_id"})},
    {"idx_sync_creator_collaboration_statuses_identity", names({"sync_id"})},
    {"idx_creator_collaboration_statuses_order", names({"sort_order", "name", "id"})},
    {"idx_creator_collaborations_status", names({"status_sync_id", "updated_at DESC", "id DESC"})},
    {"idx_creator_collaborations_updated", names({"updated_at DESC", "id DESC"})},
    {"idx_sync_creator_collaboration_ideas_identity", names({"sync_id"})},
    {"idx_creator_collaboration_ideas_parent", names({"idea_id", "collaboration_id"})},
    {"idx_sync_creator_collaboration_devices_identity", names({"sync_id"})},
    {"idx_creator_collaboration_devices_parent", names({"device_id", "collaboration_id"})},
    {"idx_creator_production_stages_order", names({"sort_order", "sync_id"})},
    {"idx_creator_ideas_stage", names({"production_stage_sync_id"})},
    {"idx_creator_workflow_packages_name", names({"name", "sync_id"})},
    {"idx_creator_workflow_applications_package", names({"package_sync_id", "item_id"})},
    {"idx_creator_custom_fields_scope_order", names({"scope", "is_archived", "sort_order", "sync_id"})},
    {"idx_creator_custom_values_device", names({"device_id", "field_sync_id"})},
    {"idx_creator_custom_values_idea", names({"idea_id", "field_sync_id"})},
    {"idx_creator_custom_values_collaboration", names({"collaboration_id", "field_sync_id"})},
    {"idx_creator_platform_goals_platform", names({"platform_id", "period", "id"})},
    {"idx_creator_platform_goals_routine", names({"routine_id"})},
    {"idx_creator_goal_progress_period", names({"goal_id", "period_start", "id"})},
    {"idx_creator_platform_devices_device", names({"device_id", "platform_id"})},
    {"idx_creator_platform_ideas_idea", names({"idea_id", "platform_id"})},
    {"idx_creator_device_ideas_idea", names({"idea_id", "device_id"})},
};

TEST(CreatorSchema, NewDatabaseHoldsEveryCreatorTableAndIndexInItsFinalForm)
{
    testing::SchemaTestDatabase full;
    for (const auto &table : kCreatorTables) {
        SCOPED_TRACE(table.table);
        QStringList columns;
        for (const SqlRow &row : full.db().query(QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromUtf8(table.table))))
            columns << row.text(QStringLiteral("name"));
        EXPECT_EQ(columns, table.columns);
    }
    for (const auto &index : kCreatorIndexes) {
        SCOPED_TRACE(index.index);
        QStringList columns;
        // index_xinfo is used because, unlike index_info, it reports the sort direction. It also
        // lists columns that SQLite stores in the index without being part of the key, such as the
        // rowid, and the test on 'key' leaves those out.
        for (const SqlRow &row :
             full.db().query(QStringLiteral("PRAGMA index_xinfo(%1)").arg(QString::fromUtf8(index.index)))) {
            if (row.integer(QStringLiteral("key")) == 1)
                columns << row.text(QStringLiteral("name"))
                        + (row.integer(QStringLiteral("desc")) == 1 ? QStringLiteral(" DESC") : QString());
        }
        EXPECT_EQ(columns, index.columns);
    }
}

// Starts each test with the creator tables in a bare database, without the rest of the
// application's schema. Tests that need an older form of these tables use plain TEST and build
// their own database.
class CreatorTables : public ::testing::Test {
protected:
    void SetUp() override { testing::createCreatorWorkspaceTables(db.db()); }

    // Adds an idea with just a title and a creation time and returns its id. The other columns
    // take their defaults, so this also shows that those defaults pass the table's own checks.
    qint64 insertIdea(const QString &title = QStringLiteral("Fikir"))
    {
        db.run(QStringLiteral("INSERT INTO creator_content_ideas(title, created_at) VALUES (?, 't')"), {title});
        return db.db().lastInsertRowId();
    }

    BareSchemaDatabase db;
};

// These three steps are meant to run once, on a database without their tables. A second run has to
// fail loudly, and the schema must be the same afterwards, with nothing half created.
TEST_F(CreatorTables, PlainCreationsRefuseASecondRunAndLeaveTheSchemaAlone)
{
    const QStringList before = db.master();
    EXPECT_THROW(createCreatorDeviceCategoryTable(db.db()), SqliteError);
    EXPECT_THROW(createCreatorTables(db.db()), SqliteError);
    EXPECT_THROW(createCreatorTaskTables(db.db()), SqliteError);
    EXPECT_EQ(db.master(), before);
}

// Unlike the creations above, these steps may run again on a finished schema. They must neither
// throw nor change anything.
TEST_F(CreatorTables, RepeatableStepsChangeNothingOnASecondRun)
{
    const QStringList before = db.master();
    testing::rerunRepeatableCreatorSteps(db.db());
    EXPECT_EQ(db.master(), before);
}

// Follows an upgrade from an early schema: the create steps run with their later columns switched
// off, then the column steps bring the idea-task table forward.
TEST(CreatorSchemaSteps, OlderFlagsLeaveOutTheLaterColumnsWhichTheColumnStepsAdd)
{
    BareSchemaDatabase db;
    createCreatorDeviceCategoryTable(db.db(), {.includeSortOrder = false});
    createCreatorTables(db.db(), {.includeDeviceDetails = false, .includePlannedDate = false,
                                  .includePlatformPriority = false});
    EXPECT_EQ(db.columns(QStringLiteral("creator_device_categories")), names({"id", "name", "created_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("creator_devices")), names({"id", "name", "due_date", "created_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("creator_platforms")), names({"id", "name", "created_at"}));
    EXPECT_FALSE(db.columns(QStringLiteral("creator_content_ideas")).contains(QStringLiteral("planned_date")));
    // Both indexes need a column that the flags left out, category_id for one and sort_order for
    // the other, so they must be left out together with it.
    EXPECT_FALSE(db.exists(QStringLiteral("index"), QStringLiteral("idx_creator_devices_category")));
    EXPECT_FALSE(db.exists(QStringLiteral("index"), QStringLiteral("idx_creator_device_categories_order")));

    // The column steps find no idea-task table yet and add nothing.
    const QStringList before = db.master();
    addCreatorBlockType(db.db());
    addCreatorTaskPlanning(db.db());
    addCreatorTextFormat(db.db());
    addCreatorTextStyle(db.db());
    addCreatorTableDataColumn(db.db());
    EXPECT_EQ(db.master(), before);

    // A small idea-task table with one row stands for existing data. The row matters: a NOT NULL
    // column can be added to a filled table in SQLite only if it has a default.
    db.run(QStringLiteral("CREATE TABLE creator_idea_tasks (id INTEGER PRIMARY KEY, title TEXT NOT NULL)"));
    db.run(QStringLiteral("INSERT INTO creator_idea_tasks(title) VALUES ('eski')"));
    // Each step appends its columns at the end, so the order of these calls decides the column
    // order expected below. addCreatorTaskPlanning is the one that adds two, priority and
    // planned_date.
    addCreatorBlockType(db.db());
    addCreatorTaskPlanning(db.db());
    addCreatorTextFormat(db.db());
    addCreatorTextStyle(db.db());
    addCreatorTableDataColumn(db.db());
    EXPECT_EQ(db.columns(QStringLiteral("creator_idea_tasks")),
              names({"id", "title", "block_type", "priority", "planned_date", "text_format", "text_style",
                     "table_data"}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT block_type || ':' || priority FROM creator_idea_tasks")),
              SqlValue(QStringLiteral("todo:3")));
    // The added column carries its range check with it, so an upgraded table refuses priority 6
    // too.
    EXPECT_THROW(db.run(QStringLiteral("UPDATE creator_idea_tasks SET priority = 6")), SqliteError);
}

TEST(CreatorSchemaSteps, MarkdownColumnIsAddedOnlyWhereItIsMissing)
{
    BareSchemaDatabase db;
    // Three situations are tried in turn: no table at all, where nothing may be created, then a
    // table without the column, then one that already has it. SQLite reports an error for a
    // duplicate column, so the step has to look before it adds.
    addCreatorMarkdownColumn(db.db());
    EXPECT_TRUE(db.master().isEmpty());
    db.run(QStringLiteral("CREATE TABLE creator_content_ideas (id INTEGER PRIMARY KEY, title TEXT NOT NULL)"));
    addCreatorMarkdownColumn(db.db());
    addCreatorMarkdownColumn(db.db());
    EXPECT_EQ(db.columns(QStringLiteral("creator_content_ideas")), names({"id", "title", "markdown_body"}));
}

TEST_F(CreatorTables, IdeasRefuseTheCompletedStatusAndDeviceCategoriesCompareAsciiCaseOnly)
{
    // Completion is kept in the is_completed flag and not in status. The same idea is refused with
    // the status 'completed' and accepted with the flag set to 1.
    EXPECT_THROW(db.run(QStringLiteral("INSERT INTO creator_content_ideas(title, status, created_at) "
                                       "VALUES ('x', 'completed', 't')")),
                 SqliteError);
    EXPECT_NO_THROW(db.run(QStringLiteral("INSERT INTO creator_content_ideas(title, is_completed, created_at) "
                                          "VALUES ('x', 1, 't')")));

    // Category names are unique, ignoring case for the letters A to Z only. 'KAMERA' therefore
    // clashes with 'Kamera', while 'İz' and 'iz' or 'Çekim' and 'çekim' count as different names
    // and can stand side by side. Code that compares names with full Unicode case rules would
    // disagree with the database here.
    const QString insert = QStringLiteral("INSERT INTO creator_device_categories(name, created_at) VALUES (?, 't')");
    db.run(insert, {QStringLiteral("Kamera")});
    EXPECT_THROW(db.run(insert, {QStringLiteral("KAMERA")}), SqliteError);
    db.run(insert, {QStringLiteral("İz")});
    EXPECT_NO_THROW(db.run(insert, {QStringLiteral("iz")}));
    db.run(insert, {QStringLiteral("Çekim")});
    EXPECT_NO_THROW(db.run(insert, {QStringLiteral("çekim")}));
}

TEST_F(CreatorTables, DeletingParentsCascadesOrClearsAsDeclared)
{
    // One idea is tied to a row in each dependent table, so the deletes below can show what
    // follows it. Parents are inserted before the rows that point at them, as the foreign keys
    // require.
    const qint64 idea = insertIdea();
    db.run(QStringLiteral("INSERT INTO creator_device_categories(id, name, created_at) VALUES (1, 'Işık', 't')"));
    db.run(QStringLiteral("INSERT INTO creator_devices(id, name, category_id, created_at) VALUES (1, 'Lamba', 1, 't')"));
    db.run(QStringLiteral("INSERT INTO creator_platforms(id, name, created_at) VALUES (1, 'Video', 't')"));
    db.run(QStringLiteral("INSERT INTO creator_platform_ideas(platform_id, idea_id) VALUES (1, ?)"), {idea});
    db.run(QStringLiteral("INSERT INTO creator_device_ideas(device_id, idea_id) VALUES (1, ?)"), {idea});
    db.run(QStringLiteral("INSERT INTO creator_platform_devices(platform_id, device_id) VALUES (1, 1)"));
    db.run(QStringLiteral("INSERT INTO creator_idea_tasks(id, idea_id, title, created_at) VALUES (1, ?, 'kök', 't')"),
           {idea});
    // Task 2 hangs under task 1, which gives the first delete a child to take along.
    db.run(QStringLiteral("INSERT INTO creator_idea_tasks(id, idea_id, parent_id, title, created_at) "
                          "VALUES (2, ?, 1, 'alt', 't')"),
           {idea});
    db.run(QStringLiteral("INSERT INTO creator_time_entries(target_type, target_id, idea_id, started_at, ended_at, "
                          "duration_seconds) VALUES ('task', 2, ?, 'a', 'b', 60)"),
           {idea});
    db.run(QStringLiteral("INSERT INTO creator_collaborations(id, title, created_at, updated_at) "
                          "VALUES (1, 'Ortak', 't', 't')"));
    db.run(QStringLiteral("INSERT INTO creator_collaboration_ideas(collaboration_id, idea_id) VALUES (1, ?)"), {idea});
    // The field definition must come before the value, which refers to it through field_sync_id
    // 'f'. Both have the scope 'idea', matching the idea_id that the value fills in.
    db.run(QStringLiteral("INSERT INTO creator_custom_field_definitions(sync_id, scope, field_type, name, created_at, "
                          "updated_at) VALUES ('f', 'idea', 'text', 'Alan', 't', 't')"));
    db.run(QStringLiteral("INSERT INTO creator_custom_field_values(sync_id, field_sync_id, scope, idea_id, value_text, "
                          "created_at, updated_at) VALUES ('v', 'f', 'idea', ?, 'değer', 't', 't')"),
           {idea});

    // Only the root task is named, yet the count must fall to 0, so its subtask is removed with
    // it.
    db.run(QStringLiteral("DELETE FROM creator_idea_tasks WHERE id = 1"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM creator_idea_tasks")), 0);

    // A category is only a label on a device: deleting it clears category_id and keeps the device.
    db.run(QStringLiteral("DELETE FROM creator_device_categories"));
    EXPECT_TRUE(db.value(QStringLiteral("SELECT category_id FROM creator_devices")).isNull());

    // Here the idea owns its dependents, so time entries, links and custom field values all
    // disappear with it. The loop checks each table by name, and a new table that depends on ideas
    // should be added to it.
    db.run(QStringLiteral("DELETE FROM creator_content_ideas"));
    for (const char *table : {"creator_time_entries", "creator_platform_ideas", "creator_device_ideas",
                              "creator_collaboration_ideas", "creator_custom_field_values"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(table)), 0);
    }
    // The platform and device link does not involve the idea, so it is still there at this point
    // and needs a delete of its own.
    db.run(QStringLiteral("DELETE FROM creator_platforms"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM creator_platform_devices")), 0);
}

TEST_F(CreatorTables, LinkBackfillAddsExactlyTheMissingPlatformIdeaPairs)
{
    for (int id : {1, 2})
        db.run(QStringLiteral("INSERT INTO creator_platforms(id, name, created_at) VALUES (?, 'p', 't')"), {id});
    for (int id : {1, 2, 3})
        db.run(QStringLiteral("INSERT INTO creator_devices(id, name, created_at) VALUES (?, 'd', 't')"), {id});
    for (int id : {10, 11, 12})
        db.run(QStringLiteral("INSERT INTO creator_content_ideas(id, title, created_at) VALUES (?, 'i', 't')"), {id});
    // Platform 1 uses devices 1 and 2, platform 2 uses device 2; device 3 is on no platform.
    db.run(QStringLiteral("INSERT INTO creator_platform_devices(platform_id, device_id) VALUES (1, 1), (1, 2), (2, 2)"));
    // A platform gets an idea when one of its devices is linked to that idea. Platform 1 reaches
    // idea 10 through device 1 and idea 11 through device 2, and platform 2 reaches idea 11
    // through device 2. Idea 12 belongs only to device 3, so no platform gets it.
    db.run(QStringLiteral("INSERT INTO creator_device_ideas(device_id, idea_id) VALUES (1, 10), (2, 11), (3, 12)"));
    // This pair exists beforehand and can also be derived through device 1. It must appear once in
    // the result, without causing a duplicate key error.
    db.run(QStringLiteral("INSERT INTO creator_platform_ideas(platform_id, idea_id) VALUES (1, 10)"));

    backfillCreatorPlatformIdeaLinks(db.db());
    QStringList pairs;
    for (const SqlRow &row : db.db().query(QStringLiteral(
             "SELECT platform_id || '-' || idea_id AS pair FROM creator_platform_ideas ORDER BY platform_id, idea_id")))
        pairs << row.text(QStringLiteral("pair"));
    EXPECT_EQ(pairs, names({"1-10", "1-11", "2-11"}));

    // Without the device and idea links there is nothing to derive pairs from. The step must then
    // do nothing instead of failing on the missing table.
    db.run(QStringLiteral("DROP TABLE creator_device_ideas"));
    db.run(QStringLiteral("DELETE FROM creator_platform_ideas"));
    backfillCreatorPlatformIdeaLinks(db.db());
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM creator_platform_ideas")), 0);
}

TEST(CreatorSchemaSteps, TimerWideningKeepsTheRunningRowAndAcceptsCreatorTargets)
{
    BareSchemaDatabase db;
    // The old check allows only tasks and routines. SQLite cannot change a CHECK on an existing
    // table, so accepting more target types means building the table again and carrying the row
    // over.
    db.run(QStringLiteral("CREATE TABLE active_timer (id INTEGER PRIMARY KEY CHECK (id = 1), target_type TEXT NOT NULL "
                          "CHECK (target_type IN ('task', 'routine')), target_id INTEGER NOT NULL, "
                          "started_at TEXT NOT NULL)"));
    // The table can hold only the row with id 1, the timer now running. Losing it in the upgrade
    // would lose the time being measured, so its type, target and start are all compared
    // afterwards.
    db.run(QStringLiteral("INSERT INTO active_timer VALUES (1, 'routine', 4, '2024-01-01T10:00:00')"));
    addCreatorTimerSupport(db.db());
    EXPECT_EQ(db.value(QStringLiteral("SELECT target_type || ':' || target_id || ':' || started_at FROM active_timer")),
              SqlValue(QStringLiteral("routine:4:2024-01-01T10:00:00")));
    EXPECT_NO_THROW(db.run(QStringLiteral("UPDATE active_timer SET target_type = 'creator_task'")));
    // No second timer table may be left behind under this name once the step is done.
    EXPECT_FALSE(db.exists(QStringLiteral("table"), QStringLiteral("active_timer_v13")));
}

} // namespace
} // namespace orvel
