/*
 * Lays out the application's SQLite schema and keeps an opened file in repair. schema() wraps the
 * work in callbacks for the database layer: a new file gets onCreate, an older one onUpgrade, and
 * both then pass through ensureCurrentSchemaOnce. onCreate runs the builders of the other schema
 * units in a fixed order and picks the last steps by target version. The pass at open does its
 * repairs first, then reads a one-row marker table to decide whether the heavier cleanup is still
 * due.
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
#include "core/database/schema/idea_search_index.h"
#include "core/database/schema/note_links_schema.h"
#include "core/database/schema/note_revision_blob_schema.h"
#include "core/database/schema/notes_schema.h"
#include "core/database/schema/planner_schema.h"
#include "core/database/schema/routine_schema.h"
#include "core/database/schema/schema_indexes.h"
#include "core/database/schema/schema_maintenance.h"
#include "core/database/schema/sync_outbox_tree_depth.h"
#include "core/database/schema/sync_outbox_triggers.h"
#include "core/database/schema/sync_support_schema.h"
#include "core/database/schema/task_organization_schema.h"
#include "core/database/schema/timer_history_schema.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/utils/instant.h"

namespace orvel {

DatabaseSchema DatabaseMigrations::schema()
{
    DatabaseSchema schema;
    schema.version = currentVersion;
    schema.onCreate = [](SqlConnection &database) { onCreate(database, currentVersion); };
    schema.onUpgrade = [](SqlConnection &database, int oldVersion, int newVersion) {
        onUpgrade(database, oldVersion, newVersion);
    };
    // From 88 on the note links refer to categories and ideas by sync id; a partial
    // index there fails every link write and even the foreign key check of the copy
    // taken before an upgrade.
    schema.onPrepare = [](SqlConnection &database) {
        // This runs before the upgrade, so userVersion() is still the file's old version: a file
        // at 87 is left alone, while one at 88 gets its indexes before it is checked and copied.
        if (database.userVersion() >= 88)
            ensureNoteLinkTargetIdentityIndexes(database);
    };
    schema.onOpen = [](SqlConnection &database) { ensureCurrentSchemaOnce(database); };
    schema.onDeriveObjects = refreshSyncTriggers;
    // A categories table made before sort orders keeps its first index.
    schema.legacyObjects = {QStringLiteral("index idx_categories_parent")};
    return schema;
}

// The version is set before the commit, so the tables and user_version reach the file together and
// no reader sees one without the other.
void DatabaseMigrations::createCurrentSchema(SqlConnection &database)
{
    SqlTransaction transaction(database, SqlTransactionMode::exclusive);
    onCreate(database, currentVersion);
    database.setUserVersion(currentVersion);
    transaction.commit();
}

// Repeats the schema's growth instead of creating the final tables directly, so the order matters:
// an add or migrate step needs the tables of the create steps above it. Each version test adds to
// the ones before it; a target of 89 gets note links and snapshot blobs but none of the steps for
// 90, 91 and 92.
void DatabaseMigrations::onCreate(SqlConnection &database, int version)
{
    createTasksTable(database);
    createCategoryTimeTables(database);
    createCategoryTimerTable(database);
    createDailyRecordsTable(database);
    createRoutineTables(database);
    createRoutineCompletionTokenTable(database);
    createRoutineTimeTable(database);
    createFocusSessionsTable(database);
    createAppSettingsTable(database);
    createActiveTimerTable(database);

    createBudgetTable(database);
    createBudgetSubscriptionTable(database);
    createBudgetCategoryTable(database);
    createFocusWeeklyGoalTable(database);

    createCreatorDeviceCategoryTable(database);
    createCreatorTables(database);
    createCreatorTaskTables(database);
    addCreatorTextFormat(database);
    addCreatorTextStyle(database);
    addCreatorTableDataColumn(database);

    createCreatorCollaborationTables(database);
    addCreatorCollaborationDetails(database);
    createCreatorProductionStages(database);
    createCreatorWorkflowPackages(database);
    createCreatorWorkflowApplications(database);
    createCreatorCustomFieldsTables(database);
    createCreatorCollaborationLinks(database);
    createCreatorWorkspaceDocuments(database);
    addCreatorPackageSeedSupport(database);

    createPlatformTimerSupport(database);
    addTaskPlatformAssignmentSupport(database);

    createFocusDailyTotals(database);
    createFocusTaskTotals(database);
    createFocusTaskPlatformTotals(database);
    createFocusRoutineAndCategoryTotals(database);
    markFocusSessionRollupsCurrent(database);
    createCreatorPlatformEntryTotals(database);
    createFocusWeeklyScopeCache(database);

    createRoutinePlatformTable(database);
    createCreatorRelationIndexes(database);
    createCreatorIdeaSearchIndex(database);
    createCreatorPlatformGoalTable(database);
    createCreatorPlatformGoalProgressEventTable(database);
    createLatestIndexes(database);
    addTaskRecurrenceAndOrganization(database);
    createSyncSupport(database);
    createPerformanceIndexes(database);
    migrateCreatorRelationCanonicalIdentities(database);
    createSyncSnapshotSupport(database);
    createSyncInboxSupport(database);
    createSyncConflictSupport(database);
    addTimerHistoryManagement(database);
    createCreatorDefinitionDeletionMemory(database);
    createDocumentRecoveryTables(database);
    createDocumentSyncConflictTable(database);
    _createNotesSupport(database);
    if (version >= 88)
        _createNoteLinksSupport(database);
    // The recovery tables were created above with inline snapshots. Converting them while they are
    // empty gives a new file the same hash columns as an upgraded one. Both tables must exist by
    // now, or the migration throws.
    if (version >= 89)
        migrateDocumentSnapshotBlobs(database);
    if (version >= 90)
        migrateNoteRevisionBlobs(database);
    if (version >= 91)
        createSyncAcknowledgedMutationReceipts(database);
    if (version >= 92)
        addSyncOutboxTreeDepth(database);
    // Sync triggers are written from the columns of their tables, so they are regenerated after
    // the last step that can change a table.
    refreshSyncTriggers(database);
    ensureCreatorRelationCanonicalTriggers(database);
}

// The triggers come after the tables because SQLite refuses to create a trigger on a table that
// does not exist.
void DatabaseMigrations::_createNotesSupport(SqlConnection &database)
{
    createNotesTables(database);
    createSyncTriggers(database, QStringLiteral("note_folders"));
    createSyncTriggers(database, QStringLiteral("note_documents"));
}

// SQLite looks for a full unique index on a foreign key's parent columns when rows are written,
// not when the table is created, so a missing index would go unnoticed until the first link is
// saved.
void DatabaseMigrations::_createNoteLinksSupport(SqlConnection &database)
{
    ensureNoteLinkTargetIdentityIndexes(database);
    createNoteLinksTable(database);
    createSyncTriggers(database, QStringLiteral("note_links"));
}

void DatabaseMigrations::ensureCurrentSchemaOnce(SqlConnection &database)
{
    database.execute(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS local_schema_maintenance (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  schema_version INTEGER NOT NULL,
  completed_at TEXT NOT NULL
)
)sql"));
    const std::vector<SqlRow> marker =
        database.query(QStringLiteral("SELECT schema_version FROM local_schema_maintenance WHERE id = 1 LIMIT 1"));

    repairCreatorIdeaSearchIndexForRuntime(database);
    if (focusSessionCountsNeedRepair(database))
        addFocusSessionCounts(database);
    repairTimerHistorySyncTriggers(database);
    refreshSyncInsertTriggers(database);
    refreshFocusDailySourceTriggers(database);
    ensureCreatorRelationCanonicalTriggersIfNeeded(database);
    // The steps for 90 and 91 also run in onCreate and are repeated here at every open, so they
    // must stay harmless on a file that already has them.
    if (database.userVersion() >= 90)
        migrateNoteRevisionBlobs(database);
    if (database.userVersion() >= 91)
        createSyncAcknowledgedMutationReceipts(database);

    // The heavy pass runs when the marker is absent or names another version. A file last
    // maintained at 91 differs from 92, goes through it once, and returns here at later opens.
    if (!marker.empty() && marker.front().value(QStringLiteral("schema_version")) == SqlValue(currentVersion))
        return;

    repairStaleSyncOutboxTriggers(database);
    removeNonTransportedSyncArtifacts(database);
    compactLargeFreeSpace(database);
    // Written last, so an exception in the cleanup leaves the old marker and the next open tries
    // again. The fixed id 1 makes this replace the single row.
    database.execute(QStringLiteral("INSERT OR REPLACE INTO local_schema_maintenance (id, schema_version, completed_at) "
                                    "VALUES (1, ?, ?)"),
                     {currentVersion, Instant::now().toUtc().toIsoString()});
}

} // namespace orvel
