/*
 * Creates a new database in each test and compares what SQLite reports about it with expectations
 * written out here. The expected names in kTables and kIndexes are split by words(), while
 * columnsOf and objectsOf read the actual names from SQLite's own catalogue. Synchronised tables
 * are taken from synchronisedTables() instead and have to follow a naming pattern for their index
 * and triggers. The remaining tests look at the rows a new file starts with, the limits on the
 * running timer, and whether reopening leaves schema and marker alone. The tests share nothing but
 * constant lists, so their order does not matter.
 */
#include "schema_test_database.h"

#include "core/database/schema/sync_support_schema.h"

#include <QRegularExpression>
#include <QSet>

namespace orvel {
namespace {

using testing::SchemaTestDatabase;
using testing::schemaObjects;

QStringList columnsOf(SqlConnection &db, const QString &table)
{
    QStringList names;
    for (const SqlRow &row : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names.append(row.text(QStringLiteral("name")));
    return names;
}

// One table with its expected columns as a single text, names separated by spaces. Where the text
// runs over several literals, each piece but the last must end in a space: the compiler joins them
// directly, and "updated_at" followed by "completed_at" would otherwise become one name.
struct TableCase {
    const char *table;
    const char *columns;
};

// The column order of a new file.
const TableCase kTables[] = {
    {"tasks", "id title description status priority estimated_minutes created_at updated_at completed_at planned_date "
              "is_meaningful is_current_focus is_prioritized sort_order parent_id category_id platform_id routine_id "
              "routine_date status_before_archive due_date recurrence_series_id recurrence_occurrence_date sync_id"},
    {"categories", "id name parent_id created_at sort_order priority is_deleted sync_id"},
    {"daily_records", "date meaningful_task_completed focus_minutes chain_qualified"},
    {"focus_sessions", "id task_id started_at ended_at elapsed_seconds is_active"},
    {"app_settings", "key value"},
    {"time_entries", "id task_id started_at ended_at duration_seconds category_id platform_id sync_id note source"},
    {"category_time_entries", "id category_id started_at ended_at duration_seconds sync_id note source"},
    {"routine_time_entries", "id routine_id started_at ended_at duration_seconds category_id platform_attributions sync_id "
                             "note source"},
    {"platform_time_entries", "id sync_id platform_id started_at ended_at duration_seconds note source"},
    {"active_timer", "id target_type target_id started_at category_id_at_start platform_id_at_start creator_idea_id "
                     "target_title_snapshot creator_idea_title_snapshot creator_platform_attributions elapsed_seconds "
                     "last_observed_at"},
    {"timer_entry_trash", "id record_type payload_json deleted_at"},
    {"routines", "id title created_at is_archived scheduled_weekdays completion_mode completion_target "
                 "completion_target_history category_id sync_id"},
    {"routine_completions", "routine_id date completed_at completion_count"},
    {"routine_completion_tokens", "id routine_id date completed_at sync_id"},
    {"routine_platforms", "routine_id platform_id"},
    {"task_recurrence_series", "id title description task_status priority estimated_minutes due_offset_days is_meaningful "
                               "sort_order category_id platform_id frequency interval weekdays_json start_date end_date "
                               "current_occurrence_date is_archived created_at updated_at sync_id"},
    {"task_recurrence_overrides", "id series_id occurrence_date scope operation snapshot_json created_at updated_at sync_id"},
    {"task_recurrence_completion_tokens", "id series_id occurrence_date completed_at sync_id"},
    {"tags", "id name normalized_name sort_order created_at updated_at sync_id"},
    {"task_tag_links", "id task_id tag_id created_at updated_at sync_id"},
    {"task_saved_filters", "id name criteria_json sort_order created_at updated_at sync_id"},
    {"task_saved_searches", "id name query filter_sync_id sort_order created_at updated_at sync_id"},
    {"budget_entries", "id entry_type title amount_minor category entry_date note created_at sync_id"},
    {"budget_subscriptions", "id name amount_minor billing_cycle next_billing_date category note is_active created_at sync_id"},
    {"budget_categories", "id name normalized_name sort_order created_at updated_at sync_id"},
    {"focus_weekly_goals", "id sync_id week_start target_seconds limit_seconds category_ids platform_ids "
                           "limit_category_ids limit_platform_ids created_at updated_at"},
    {"sync_metadata", "id device_id account_id server_cursor created_at updated_at"},
    {"sync_outbox", "id entity_type entity_key operation payload_json changed_at state attempt_count last_error created_at "
                    "request_id claim_token lease_until next_attempt_at tree_depth"},
    {"local_sync_ack_receipts", "request_id entity_type entity_key operation payload_sha256 changed_at acknowledged_at"},
    {"sync_inbox_page", "id start_cursor next_cursor schema_version has_more state attempt_count "
                        "waiting_dependencies_json last_error received_at updated_at"},
    {"sync_inbox_items", "server_event_id sync_id entity_type entity_key operation payload_json client_changed_at "
                         "source_device_id source_request_id"},
    {"sync_snapshot_state", "id snapshot_id snapshot_cursor next_after_sync_id is_complete created_at"},
    {"sync_snapshot_items", "sync_id snapshot_id entity_type entity_key operation payload_json client_changed_at "
                            "source_device_id source_request_id"},
    {"sync_conflicts", "id remote_event_id entity_type entity_key source_device_id local_operation local_payload_json "
                       "local_changed_at remote_operation remote_payload_json remote_changed_at resolution created_at"},
    {"local_schema_maintenance", "id schema_version completed_at"},
    {"focus_daily_totals", "day core_seconds creator_seconds"},
    {"focus_daily_allocations", "source_table source_id day core_seconds creator_seconds"},
    {"focus_daily_rollup_deferral", "id"},
    {"focus_task_totals", "task_id total_seconds fallback_seconds entry_count fallback_entry_count last_activity"},
    {"focus_task_category_totals", "category_id total_seconds entry_count"},
    {"focus_task_platform_totals", "platform_id total_seconds entry_count"},
    {"focus_routine_entry_totals", "routine_id category_key platform_attributions total_seconds entry_count last_activity"},
    {"focus_category_entry_totals", "category_id total_seconds entry_count last_activity"},
    {"creator_platform_entry_totals", "idea_id platform_attributions total_seconds entry_count"},
    {"focus_weekly_scope_totals", "week_start category_ids platform_ids total_seconds"},
};

// One table with the indexes it must have, in the same space-separated form as TableCase. Their
// order has no meaning here, since they are looked up in a set.
struct IndexCase {
    const char *table;
    const char *indexes;
};

// Lists the indexes that must be present, not everything SQLite may report. The identity indexes
// of synchronised tables are left to their own test below, and the automatic indexes SQLite makes
// for UNIQUE and some PRIMARY KEY constraints are not named at all.
const IndexCase kIndexes[] = {
    {"tasks", "idx_tasks_status_order idx_tasks_planned_date idx_tasks_single_focus idx_tasks_routine_date "
              "idx_tasks_platform idx_tasks_parent idx_tasks_category idx_tasks_archived_updated idx_tasks_completed_at "
              "idx_tasks_due_date idx_tasks_recurrence_occurrence"},
    {"categories", "idx_categories_parent_order idx_categories_visible_order"},
    {"focus_sessions", "idx_focus_sessions_active"},
    {"time_entries", "idx_time_entries_task idx_time_entries_platform idx_time_entries_task_category_aggregate "
                     "idx_time_entries_category_started idx_time_entries_started idx_time_entries_ended"},
    {"category_time_entries", "idx_category_time_entries_category_started idx_category_time_entries_started "
                              "idx_category_time_entries_ended"},
    {"routine_time_entries", "idx_routine_time_entries_routine_started idx_routine_time_entries_category_started "
                             "idx_routine_time_entries_started idx_routine_time_entries_period"},
    {"platform_time_entries", "idx_platform_time_entries_platform_started"},
    {"timer_entry_trash", "idx_timer_entry_trash_deleted"},
    {"routines", "idx_routines_category"},
    {"routine_completions", "idx_routine_completions_date"},
    {"routine_completion_tokens", "idx_routine_completion_tokens_routine_date"},
    {"routine_platforms", "idx_routine_platforms_platform"},
    {"task_recurrence_series", "idx_task_recurrence_series_current"},
    {"task_recurrence_overrides", "idx_task_recurrence_overrides_series_date"},
    {"task_recurrence_completion_tokens", "idx_task_recurrence_tokens_series_date"},
    {"tags", "idx_tags_normalized_name"},
    {"task_tag_links", "idx_task_tag_links_tag_task"},
    {"task_saved_filters", "idx_task_saved_filters_order"},
    {"task_saved_searches", "idx_task_saved_searches_order idx_task_saved_searches_filter"},
    {"budget_entries", "idx_budget_entries_date"},
    {"budget_subscriptions", "idx_budget_subscriptions_schedule"},
    {"budget_categories", "idx_budget_categories_normalized idx_budget_categories_order"},
    {"focus_weekly_goals", "idx_focus_weekly_goals_week"},
    {"sync_outbox", "idx_sync_outbox_state idx_sync_outbox_pending_entity idx_sync_outbox_lease "
                    "idx_sync_outbox_claim_order idx_sync_outbox_retry idx_sync_outbox_request_id "
                    "idx_sync_outbox_entity_lookup"},
    {"local_sync_ack_receipts", "idx_local_sync_ack_receipts_age"},
    {"sync_inbox_items", "idx_sync_inbox_items_entity"},
    {"sync_snapshot_items", "idx_sync_snapshot_items_type"},
    {"sync_conflicts", "idx_sync_conflicts_created idx_sync_conflicts_entity"},
    {"focus_daily_allocations", "idx_focus_daily_allocations_day"},
};

// Splits on single spaces and drops empty parts, so a doubled or trailing space adds no empty
// name. The text is read as Latin-1, which is enough for the plain ASCII names above.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Collects the objects of one type, "index" or "trigger" here, that belong to a table. In
// sqlite_master the tbl_name of an index or trigger is the table it is attached to, while name is
// its own. An unknown table gives an empty set, so every contains() on it is false.
QSet<QString> objectsOf(SqlConnection &db, const QString &type, const QString &table)
{
    QSet<QString> names;
    for (const SqlRow &row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND tbl_name = ?"),
                                      {type, table}))
        names.insert(row.text(QStringLiteral("name")));
    return names;
}

// Compares whole lists, so a missing, extra, renamed or moved column fails. Only tables with a row
// in kTables are compared; a new table needs its own row there.
TEST(SchemaCreation, NewFileHasEveryTableWithItsColumnsInOrder)
{
    SchemaTestDatabase database;
    // Must be raised together with the schema version, as must the 92 in the reopening test below.
    EXPECT_EQ(database.db().userVersion(), 92);
    for (const TableCase &c : kTables) {
        // Adds the table name to any failure in this pass of the loop, as the compared lists alone
        // would not tell which table they belong to.
        SCOPED_TRACE(c.table);
        EXPECT_EQ(columnsOf(database.db(), QString::fromLatin1(c.table)), words(c.columns));
    }
}

// Checks by name only, so an index with the right name but other columns still passes here.
TEST(SchemaCreation, NewFileHasEveryIndex)
{
    SchemaTestDatabase database;
    for (const IndexCase &c : kIndexes) {
        SCOPED_TRACE(c.table);
        // Read once per table and then searched for each expected name. Membership is tested
        // instead of equality because the set may also hold automatic and identity indexes.
        const QSet<QString> present = objectsOf(database.db(), QStringLiteral("index"), QString::fromLatin1(c.table));
        for (const QString &index : words(c.indexes))
            EXPECT_TRUE(present.contains(index)) << index.toStdString();
    }
}

// Takes the table list from the production code, so a table added to synchronisation is checked
// without being named here. For "tasks" the test wants the column sync_id, the index
// idx_sync_tasks_identity and the triggers sync_tasks_insert, sync_tasks_update and
// sync_tasks_delete.
TEST(SchemaCreation, EverySynchronisedTableHasItsIdentityIndexAndTriggers)
{
    SchemaTestDatabase database;
    // These tables are excused from the idx_sync_..._identity name only; their sync_id column and
    // their three triggers are still required.
    static const QSet<QString> notesTables = {QStringLiteral("note_folders"), QStringLiteral("note_documents"),
                                              QStringLiteral("note_links")};
    // The creator link tables carry canonical triggers of their own instead.
    static const QSet<QString> relationTables = {
        QStringLiteral("creator_platform_devices"), QStringLiteral("creator_platform_ideas"),
        QStringLiteral("creator_device_ideas"), QStringLiteral("creator_collaboration_ideas"),
        QStringLiteral("creator_collaboration_devices")};
    // Pins the size of the list, because the loop below would also pass with a table missing from
    // it, or with no tables at all. Adding or removing a synchronised table means changing this
    // number.
    ASSERT_EQ(synchronisedTables().size(), 43);
    for (const QString &table : synchronisedTables()) {
        SCOPED_TRACE(table.toStdString());
        // An ASSERT leaves the whole test, so the first table without sync_id ends the loop and
        // the tables after it are not looked at.
        ASSERT_TRUE(columnsOf(database.db(), table).contains(QStringLiteral("sync_id")));
        if (!notesTables.contains(table)) {
            EXPECT_TRUE(objectsOf(database.db(), QStringLiteral("index"), table)
                            .contains(QStringLiteral("idx_sync_%1_identity").arg(table)));
        }
        // Skips the trigger check only; by this point the link table has already been checked for
        // its column and identity index.
        if (relationTables.contains(table))
            continue;
        const QSet<QString> triggers = objectsOf(database.db(), QStringLiteral("trigger"), table);
        // One trigger per kind of change is expected, since a SQLite trigger reacts to a single
        // kind of statement: INSERT, UPDATE or DELETE.
        for (const char *operation : {"insert", "update", "delete"})
            EXPECT_TRUE(triggers.contains(QStringLiteral("sync_%1_%2").arg(table, QLatin1String(operation))))
                << operation;
    }
}

// Describes the state before any account is connected: the installation has an identity of its
// own, but no account and no position in the server's events.
TEST(SchemaCreation, NewFileHasOneUnboundInstallationRowAndEmptyQueues)
{
    SchemaTestDatabase database;
    const std::vector<SqlRow> rows = database.db().query(QStringLiteral("SELECT * FROM sync_metadata"));
    // Has to stop the test on failure, because rows[0] below would be out of bounds for an empty
    // result.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer(QStringLiteral("id")), 1);
    // The device id differs from file to file, so only its form is checked: exactly 32 lowercase
    // hexadecimal digits, without dashes or braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(rows[0].text(QStringLiteral("device_id")))
                    .hasMatch());
    EXPECT_TRUE(rows[0].value(QStringLiteral("account_id")).isNull());
    EXPECT_TRUE(rows[0].value(QStringLiteral("server_cursor")).isNull());
    // Creating the schema and its first rows must leave nothing waiting to be sent, applied or
    // resolved.
    for (const char *table : {"sync_outbox", "local_sync_ack_receipts", "sync_inbox_page", "sync_inbox_items",
                              "sync_snapshot_state", "sync_snapshot_items", "sync_conflicts"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0);
    }
    // Key and value are matched together, so a missing row and a row with another revision both
    // count 0 and fail.
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE key = "
                                            "'local.focus_session_rollups.revision' AND value = '1'")),
              1);
}

// Relies on the constraints of the table itself: the accepted insert comes first, then one with
// another id and one with another target type.
TEST(SchemaCreation, ActiveTimerTakesCreatorPlatformTargetsAndOnlyRowOne)
{
    SchemaTestDatabase database;
    // Leaves out elapsed_seconds and the snapshot columns, so the first insert also shows that a
    // timer can be stored without giving them.
    const QString insert = QStringLiteral(
        "INSERT INTO active_timer (id, target_type, target_id, started_at, last_observed_at) VALUES (?, ?, 7, "
        "'2024-05-01T10:00:00.000Z', '2024-05-01T10:00:00.000Z')");
    database.db().execute(insert, {1, QStringLiteral("creator_platform")});
    // Id 2 is still free, so a duplicate key cannot be what causes the refusal.
    EXPECT_THROW(database.db().execute(insert, {2, QStringLiteral("task")}), SqliteError);
    // Frees id 1 again. Without this the next insert would fail on the duplicate id, whatever its
    // target type, and prove nothing about "project".
    database.db().execute(QStringLiteral("DELETE FROM active_timer"));
    EXPECT_THROW(database.db().execute(insert, {1, QStringLiteral("project")}), SqliteError);
}

// Opening an up-to-date file must be repeatable. The objects are compared position by position, so
// their order has to stay the same as well.
TEST(SchemaCreation, OpeningAgainChangesNothingInTheSchemaOrTheMarker)
{
    SchemaTestDatabase database;
    const std::vector<SqlRow> before = schemaObjects(database.db());
    const std::vector<SqlRow> markerBefore =
        database.db().query(QStringLiteral("SELECT * FROM local_schema_maintenance"));
    // The marker is a single row holding the schema version it was written for and a completion
    // time.
    ASSERT_EQ(markerBefore.size(), 1u);
    EXPECT_EQ(markerBefore[0].integer(QStringLiteral("schema_version")), 92);

    // The second reopening starts from a file that has already been reopened once, so a change
    // that shows up only then is caught too.
    database.reopen();
    database.reopen();

    const std::vector<SqlRow> after = schemaObjects(database.db());
    // Guards the loop below, which uses the indexes of before on after.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].text(QStringLiteral("name")).toStdString());
        EXPECT_EQ(after[i], before[i]);
    }
    // Compares entire rows including completed_at, so writing the marker again with the same
    // version but a new time would fail.
    EXPECT_EQ(database.db().query(QStringLiteral("SELECT * FROM local_schema_maintenance")), markerBefore);
}

TEST(SchemaCreation, NewFileHasNoForeignKeyOrIntegrityProblems)
{
    SchemaTestDatabase database;
    // Returns one row per violation, so an empty result means there are none.
    EXPECT_TRUE(database.db().query(QStringLiteral("PRAGMA foreign_key_check")).empty());
    // Yields a single row "ok" for a sound file and rows describing the problems otherwise. There
    // is a row in either case, so front() has something to read.
    EXPECT_EQ(database.db().query(QStringLiteral("PRAGMA integrity_check")).front().text(QStringLiteral("integrity_check")),
              QStringLiteral("ok"));
}

} // namespace
} // namespace orvel
