/*
 * Raises a database file from its stored version to a newer one by running one numbered step per
 * version. onUpgrade works out the range, calls _runLadderRow for each version in ascending order
 * and, once the climb ends at currentVersion, has sync identities added to the tables that came
 * late. A step builds on the tables and columns left by those before it, so finished steps keep
 * their number and meaning, and a schema change gets a new number together with a higher
 * currentVersion. onUpgrade itself neither opens a transaction nor records the version reached.
 */
#include "core/database/schema/database_migrations.h"

#include "core/database/schema/budget_schema.h"
#include "core/database/schema/creator_custom_fields_schema.h"
#include "core/database/schema/creator_definition_deletion_schema.h"
#include "core/database/schema/creator_platform_goal_schema.h"
#include "core/database/schema/creator_relation_triggers.h"
#include "core/database/schema/creator_schema.h"
#include "core/database/schema/creator_workflow_schema.h"
#include "core/database/schema/document_recovery_schema.h"
#include "core/database/schema/focus_rollup_schema.h"
#include "core/database/schema/focus_weekly_goal_sync.h"
#include "core/database/schema/idea_search_index.h"
#include "core/database/schema/integrity_attribution_schema.h"
#include "core/database/schema/note_revision_blob_schema.h"
#include "core/database/schema/planner_schema.h"
#include "core/database/schema/routine_schema.h"
#include "core/database/schema/schema_indexes.h"
#include "core/database/schema/schema_support.h"
#include "core/database/schema/sync_outbox_tree_depth.h"
#include "core/database/schema/sync_outbox_triggers.h"
#include "core/database/schema/sync_support_schema.h"
#include "core/database/schema/task_organization_schema.h"
#include "core/database/schema/timer_history_schema.h"
#include "core/database/schema/timestamp_normalization_schema.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {
namespace {

// Subtasks take the category of their root task; a chain that never reaches a root gives NULL.
void inheritRootTaskCategories(SqlConnection &database)
{
    // With root 1 in category 5, child 2 and grandchild 3 both end up with 5, whatever they held
    // before. The walk starts at tasks without a parent, so two tasks that are each other's parent
    // are not entered: the recursion still ends, and the subquery finds no row for them.
    database.execute(QStringLiteral(R"sql(
WITH RECURSIVE task_tree(id, category_id) AS (
  SELECT id, category_id FROM tasks WHERE parent_id IS NULL
  UNION ALL
  SELECT child.id, task_tree.category_id FROM tasks AS child JOIN task_tree ON child.parent_id = task_tree.id
)
UPDATE tasks SET category_id = (SELECT task_tree.category_id FROM task_tree WHERE task_tree.id = tasks.id)
WHERE parent_id IS NOT NULL
)sql"));
}

// Gives existing categories a starting order by age: ids 3, 7 and 8 get the positions 1, 2 and 3.
// The ids are read into memory first, so no query is open on the table while its rows change.
void numberCreatorDeviceCategories(SqlConnection &database)
{
    runAtomically(database, [&] {
        const std::vector<SqlRow> rows =
            database.query(QStringLiteral("SELECT id FROM creator_device_categories ORDER BY id ASC"));
        // Raised before use, so the first category gets 1 and none keeps the column default of 0.
        qint64 position = 0;
        for (const SqlRow &row : rows)
            database.execute(QStringLiteral("UPDATE creator_device_categories SET sort_order = ? WHERE id = ?"),
                             {++position, row.value(QStringLiteral("id"))});
    });
}

// The running timer learns its elapsed time and last sighting; outbox times written
// without a zone get the "Z" form, keeping their clock time.
void repairRunningTimerAndOutboxTimes(SqlConnection &database)
{
    if (tableExists(database, QStringLiteral("active_timer"))) {
        addColumn(database, QStringLiteral("active_timer"), QStringLiteral("elapsed_seconds"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        addColumn(database, QStringLiteral("active_timer"), QStringLiteral("last_observed_at"),
                  QStringLiteral("TEXT"));
        // SQLite takes constant defaults for an added column, not the value of another column, so
        // last_observed_at starts as NULL and is copied from started_at here. Blank text is
        // treated like NULL.
        database.execute(QStringLiteral("UPDATE active_timer SET last_observed_at = started_at "
                                        "WHERE last_observed_at IS NULL OR trim(last_observed_at) = ''"));
    }
    // The column name is put into the SQL as text, which works because both names are fixed here.
    for (const char *column : {"changed_at", "created_at"}) {
        const QString name = QString::fromLatin1(column);
        // '2024-03-05 10:00:00' becomes '2024-03-05T10:00:00.000Z', since SQLite reads a time
        // without a zone as UTC. A time with an offset is converted: 10:00+02:00 becomes 08:00Z.
        // QString::arg replaces just the numbered %1 marks, so the strftime codes and the '%Z'
        // pattern stay intact. Values already ending in Z are skipped, so a second run changes
        // nothing.
        database.execute(QStringLiteral("UPDATE sync_outbox SET %1 = strftime('%Y-%m-%dT%H:%M:%fZ', %1) "
                                        "WHERE %1 NOT LIKE '%Z'")
                             .arg(name));
    }
}

} // namespace

// A file at version 70 starts with step 71, and a file at 0 or below starts with step 1. A target
// beyond currentVersion is cut back to it. If the file is already at or above the target, the
// range is empty and neither the steps nor the identity pass run. A climb that stops early, say at
// 80, also leaves out the identity pass, because the custom field tables in its list arrive with
// 81.
void DatabaseMigrations::onUpgrade(SqlConnection &database, int oldVersion, int newVersion)
{
    const int first = std::max(oldVersion + 1, 1);
    const int last = std::min(newVersion, currentVersion);
    for (int version = first; version <= last; ++version)
        _runLadderRow(database, version);
    // Versions 72 to 81 add synchronised tables with their triggers only. They get the
    // backfilled identities and unique identity indexes of a new file here, also in
    // files that climbed past those versions earlier.
    if (first <= last && last == currentVersion)
        addSyncIdentities(database, {QStringLiteral("creator_workspace_documents"),
                                     QStringLiteral("platform_time_entries"),
                                     QStringLiteral("creator_production_stages"),
                                     QStringLiteral("creator_workflow_packages"),
                                     QStringLiteral("creator_workflow_applications"),
                                     QStringLiteral("creator_custom_field_definitions"),
                                     QStringLiteral("creator_custom_field_values")});
}

// Runs the step of a single version and expects the file as the version before left it. Steps with
// bare CREATE statements, such as 13 and 14, cannot be repeated on the same file. Functions called
// from several steps must cope with finding their work already done.
void DatabaseMigrations::_runLadderRow(SqlConnection &database, int version)
{
    // Leaves the options at their defaults; version 23 calls createSyncSupport directly because it
    // alone asks for existing rows to be seeded.
    const auto sync = [&] { createSyncSupport(database); };
    switch (version) {
    // A file without a version gets the version 1 schema here and then climbs through the later
    // steps like an old file.
    case 1:
        onCreate(database, 1);
        break;
    case 2:
        database.execute(QStringLiteral("UPDATE tasks SET status = 'active' WHERE status = 'inbox'"));
        break;
    // Both columns are left out because versions 4 and 7 add them; turning a flag on here would
    // make those steps add a column that already exists.
    case 3:
        createRoutineTables(database, {.includeCategoryId = false, .includeCompletionCount = false});
        break;
    case 4:
        addColumn(database, QStringLiteral("routine_completions"), QStringLiteral("completion_count"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 1"), ColumnAddition::Plain);
        break;
    // priority and sort_order are left out of the category tables, as versions 18 and 9 bring
    // them.
    case 5:
        addColumn(database, QStringLiteral("tasks"), QStringLiteral("parent_id"), QStringLiteral("INTEGER"),
                  ColumnAddition::Plain);
        addColumn(database, QStringLiteral("tasks"), QStringLiteral("category_id"), QStringLiteral("INTEGER"),
                  ColumnAddition::Plain);
        createCategoryTimeTables(database, {.includePriority = false, .includeSortOrder = false});
        break;
    // Needs the parent_id and category_id columns that version 5 has just added to tasks.
    case 6:
        inheritRootTaskCategories(database);
        break;
    // The reference needs the categories table from version 5, and the index needs the column
    // added just before it.
    case 7:
        addColumn(database, QStringLiteral("routines"), QStringLiteral("category_id"),
                  QStringLiteral("INTEGER REFERENCES categories(id) ON DELETE SET NULL"), ColumnAddition::Plain);
        database.execute(QStringLiteral("CREATE INDEX idx_routines_category ON routines(category_id)"));
        createRoutineTimeTable(database);
        break;
    case 8:
        createActiveTimerTable(database);
        break;
    case 9:
        addCategorySortOrder(database);
        break;
    case 10:
        addCategoryTimerSupport(database);
        break;
    // Both columns must exist before the index that spans them. It is not unique, so the database
    // lets several tasks share a routine and a date.
    case 11:
        addColumn(database, QStringLiteral("tasks"), QStringLiteral("routine_id"), QStringLiteral("INTEGER"),
                  ColumnAddition::Plain);
        addColumn(database, QStringLiteral("tasks"), QStringLiteral("routine_date"), QStringLiteral("TEXT"),
                  ColumnAddition::Plain);
        database.execute(QStringLiteral("CREATE INDEX idx_tasks_routine_date ON tasks(routine_id, routine_date)"));
        break;
    case 12:
        createBudgetTable(database);
        break;
    // Creates the creator tables in their early shape: version 14 adds the planned date, 15 the
    // device details and 18 the platform priority. Each flag has to stay off for the matching step
    // to succeed.
    case 13:
        createCreatorTables(database, {.includeDeviceDetails = false,
                                       .includePlannedDate = false,
                                       .includePlatformPriority = false});
        break;
    case 14:
        addColumn(database, QStringLiteral("creator_content_ideas"), QStringLiteral("planned_date"),
                  QStringLiteral("TEXT"), ColumnAddition::Plain);
        createCreatorTaskTables(database);
        addCreatorTimerSupport(database);
        break;
    // The category table comes first because the new device column refers to it. Its index is
    // created here by hand, since version 13 skipped it along with the column.
    case 15:
        createCreatorDeviceCategoryTable(database, {.includeSortOrder = false});
        addColumn(database, QStringLiteral("creator_devices"), QStringLiteral("received_date"), QStringLiteral("TEXT"),
                  ColumnAddition::Plain);
        addColumn(database, QStringLiteral("creator_devices"), QStringLiteral("category_id"),
                  QStringLiteral("INTEGER REFERENCES creator_device_categories(id) "
                                      "ON DELETE SET NULL"), ColumnAddition::Plain);
        database.execute(
            QStringLiteral("CREATE INDEX idx_creator_devices_category ON creator_devices(category_id)"));
        break;
    // Column, then numbers, then index: the positions are written before the index exists, so the
    // updates need not maintain it.
    case 16:
        addColumn(database, QStringLiteral("creator_device_categories"), QStringLiteral("sort_order"),
                  QStringLiteral("REAL NOT NULL DEFAULT 0"), ColumnAddition::Plain);
        numberCreatorDeviceCategories(database);
        database.execute(QStringLiteral("CREATE INDEX idx_creator_device_categories_order "
                                        "ON creator_device_categories(sort_order, id)"));
        break;
    case 17:
        createBudgetSubscriptionTable(database);
        break;
    case 18:
        addColumn(database, QStringLiteral("categories"), QStringLiteral("priority"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 3"), ColumnAddition::Plain);
        addColumn(database, QStringLiteral("creator_platforms"), QStringLiteral("priority"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 3"), ColumnAddition::Plain);
        break;
    case 19:
        addIntegrityAndAttributionSupport(database);
        break;
    // Not a Plain addition, because version 13 already creates the ideas table with is_completed;
    // the same holds for is_critical in version 21.
    case 20:
        addColumn(database, QStringLiteral("creator_content_ideas"), QStringLiteral("is_completed"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        break;
    case 21:
        addColumn(database, QStringLiteral("creator_content_ideas"), QStringLiteral("is_critical"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        break;
    case 22:
        createCreatorRelationIndexes(database);
        break;
    case 23:
        createSyncSupport(database, {.seedExistingRows = true});
        break;
    case 24:
        repairRunningTimerAndOutboxTimes(database);
        createLatestIndexes(database);
        sync();
        break;
    case 25:
        upgradeSyncOutbox(database);
        break;
    case 26:
        migrateBudgetAmountsToMinorUnits(database);
        break;
    // These versions do nothing but run the index function again, each giving files that stopped
    // just before it another pass. The function is called from version 24 on, so it has to cope
    // with indexes that exist and with tables that later steps have yet to create.
    case 27:
    case 33:
    case 34:
    case 39:
    case 41:
        createLatestIndexes(database);
        break;
    case 28:
        sync();
        break;
    case 29:
        createFocusWeeklyGoalTable(database);
        sync();
        break;
    case 30:
        addRoutinePlatformSupport(database);
        sync();
        break;
    case 31:
        addRoutineCompletionSupport(database);
        sync();
        break;
    case 32:
        addSyncRetrySupport(database);
        break;
    case 35:
        createCreatorIdeaSearchIndex(database, {.rebuild = true});
        break;
    case 36:
        addCreatorMarkdownColumn(database);
        break;
    case 37:
        addFocusWeeklyLimitColumn(database);
        break;
    case 38:
        addFocusWeeklyLimitScopeColumns(database);
        break;
    case 40:
        addColumn(database, QStringLiteral("tasks"), QStringLiteral("is_prioritized"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        break;
    case 42:
        createLatestIndexes(database);
        sync();
        break;
    // The column comes before sync(), so the sync support is set up against a table that already
    // has it.
    case 43:
        addCreatorBlockType(database);
        sync();
        break;
    case 44:
        backfillCreatorPlatformIdeaLinks(database);
        sync();
        break;
    // The category table is filled before sync support is set up for it, and the outbox is cleared
    // last, after both.
    case 45:
        createBudgetCategoryTable(database, {.backfill = true});
        sync();
        clearDormantSyncOutbox(database);
        break;
    // Version 73 calls this function as well, so a full climb runs it three times and it must be
    // repeatable.
    case 46:
    case 66:
        createFocusDailyTotals(database);
        break;
    case 47:
        createFocusTaskTotals(database);
        break;
    // The goal table is requested again in version 57, so its creation has to accept a table that
    // is already there.
    case 48:
        addTaskPlatformAssignmentSupport(database);
        createFocusTaskPlatformTotals(database);
        createCreatorPlatformGoalTable(database);
        sync();
        break;
    case 49:
        ensureSyncRequestIdSupport(database);
        break;
    case 50:
        addSyncBlockedLocalOnlyState(database);
        break;
    case 51:
        createSyncSnapshotSupport(database);
        break;
    case 52:
        addRoutineCompletionTokenSupport(database);
        break;
    case 53:
        createSyncConflictSupport(database);
        break;
    case 54:
        allowConcurrentBudgetCategoryIdentities(database);
        break;
    // Identities are made canonical before the goals are seeded for sync, so the seeding works
    // with the final ones. Swapping the two would seed goals under identities that are about to
    // change.
    case 55:
        addFocusWeeklyGoalSyncSupport(database);
        migrateFocusWeeklyGoalCanonicalIdentities(database);
        sync();
        seedFocusWeeklyGoalsForSync(database);
        break;
    case 56:
        sync();
        migrateCreatorRelationCanonicalIdentities(database);
        break;
    // The backfill comes last because it needs the event table created two lines earlier.
    case 57:
        createCreatorPlatformGoalTable(database);
        createCreatorPlatformGoalProgressEventTable(database);
        sync();
        backfillCreatorPlatformGoalProgressEvents(database);
        break;
    case 58:
        createSyncInboxSupport(database);
        break;
    case 59:
        repairStaleSyncOutboxTriggers(database);
        break;
    case 60:
        removeNonTransportedSyncArtifacts(database);
        break;
    case 61:
        addTimerHistoryManagement(database);
        break;
    case 62:
        addRoutineCompletionTargetHistory(database);
        break;
    case 63:
        normalizeTimerTimestampsToUtc(database);
        break;
    case 64:
        createFocusRoutineAndCategoryTotals(database);
        createCreatorPlatformEntryTotals(database);
        createFocusWeeklyScopeCache(database);
        createPerformanceIndexes(database);
        break;
    case 65:
        addActiveTimerPlatformSnapshot(database);
        break;
    case 67:
        addTaskRecurrenceAndOrganization(database);
        sync();
        break;
    case 68:
        addFocusSessionCounts(database);
        break;
    case 69:
        addCreatorTaskPlanning(database);
        break;
    case 70:
        createCreatorCollaborationTables(database);
        sync();
        break;
    // Repeats the identity rewrite of version 56, this time with preserveCanonicalOutbox set. A
    // file climbing from below 56 passes through both, so the rewrite must accept links that are
    // already canonical.
    case 71:
        sync();
        migrateCreatorRelationCanonicalIdentities(database, {.preserveCanonicalOutbox = true});
        break;
    // From here on, new synchronised tables get their triggers one table at a time instead of
    // through sync(). Their identities follow at the end of onUpgrade, so a new table of this kind
    // also belongs in the list there.
    case 72:
        createCreatorWorkspaceDocuments(database);
        createSyncTriggers(database, QStringLiteral("creator_workspace_documents"));
        break;
    // The daily totals and the weekly scope cache were set up by earlier versions and are
    // requested again once the platform timer support is in place, so they must follow it.
    case 73:
        createPlatformTimerSupport(database);
        createSyncTriggers(database, QStringLiteral("platform_time_entries"));
        createFocusDailyTotals(database);
        createFocusWeeklyScopeCache(database);
        break;
    case 74:
        addCreatorCollaborationDetails(database);
        break;
    // The two collaboration link tables get the canonical triggers and not createSyncTriggers,
    // because link tables use their own trigger set. The tables must exist first, since the
    // trigger step passes over missing ones.
    case 75:
        createCreatorCollaborationLinks(database);
        ensureCreatorRelationCanonicalTriggers(database);
        break;
    case 76:
        createCreatorProductionStages(database);
        createSyncTriggers(database, QStringLiteral("creator_production_stages"));
        break;
    case 77:
        createCreatorWorkflowPackages(database);
        createSyncTriggers(database, QStringLiteral("creator_workflow_packages"));
        break;
    // Has to come after versions 15, 72 and 76, which create the three tables it extends. A
    // missing table is skipped without an error, so an earlier place would leave that table
    // without the column.
    case 78:
        addCreatorPackageSeedSupport(database);
        break;
    case 79:
        createCreatorWorkflowApplications(database);
        createSyncTriggers(database, QStringLiteral("creator_workflow_applications"));
        break;
    case 80:
        createCreatorDefinitionDeletionMemory(database);
        break;
    case 81:
        createCreatorCustomFieldsTables(database);
        createSyncTriggers(database, QStringLiteral("creator_custom_field_definitions"));
        createSyncTriggers(database, QStringLiteral("creator_custom_field_values"));
        break;
    case 82:
        addCreatorTextFormat(database);
        break;
    case 83:
        addCreatorTextStyle(database);
        break;
    case 84:
        createDocumentRecoveryTables(database);
        break;
    case 85:
        createDocumentSyncConflictTable(database);
        break;
    case 86:
        addCreatorTableDataColumn(database);
        break;
    case 87:
        _createNotesSupport(database);
        break;
    case 88:
        _createNoteLinksSupport(database);
        break;
    case 89:
        migrateDocumentSnapshotBlobs(database);
        break;
    // The canonical link triggers go last because they replace the generic ones on the link
    // tables. In the opposite order the general refresh would have the final word on those tables.
    case 90:
        migrateNoteRevisionBlobs(database);
        refreshSyncTriggers(database);
        ensureCreatorRelationCanonicalTriggers(database);
        break;
    case 91:
        createSyncAcknowledgedMutationReceipts(database);
        break;
    case 92:
        addSyncOutboxTreeDepth(database);
        break;
    // An unknown version passes without an error, so raising currentVersion without adding a case
    // goes unnoticed here.
    default:
        break;
    }
}

} // namespace orvel
