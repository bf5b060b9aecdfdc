/*
 * Prepares weekly goals for syncing between devices: gives them an identity column, derives each
 * identity from the week, and queues existing goals in sync_outbox. The column must exist before
 * identities are rewritten, and they must be set before goals are queued by them.
 */
#include "core/database/schema/focus_weekly_goal_sync.h"

#include "core/database/schema/schema_support.h"
#include "core/database/schema/sync_outbox_triggers.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/instant.h"

namespace orvel {

void addFocusWeeklyGoalSyncSupport(SqlConnection &database)
{
    const QStringList columns = tableColumnNames(database, QStringLiteral("focus_weekly_goals"));
    if (columns.isEmpty())
        return;
    // SQLite's ADD COLUMN has no IF NOT EXISTS form, so a repeated run needs this check.
    if (!columns.contains(QStringLiteral("sync_id")))
        database.execute(QStringLiteral("ALTER TABLE focus_weekly_goals ADD COLUMN sync_id TEXT"));
    database.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_sync_focus_weekly_goals_identity "
                                    "ON focus_weekly_goals(sync_id) WHERE sync_id IS NOT NULL"));
}

void migrateFocusWeeklyGoalCanonicalIdentities(SqlConnection &database)
{
    if (!tableExists(database, QStringLiteral("focus_weekly_goals")))
        return;
    stopSyncingTable(database, QStringLiteral("focus_weekly_goals"));
    // Two goals with the same week_start would get the same sync_id and break the unique index.
    database.execute(QStringLiteral("UPDATE focus_weekly_goals SET sync_id = 'focus-week:' || week_start"));
}

void seedFocusWeeklyGoalsForSync(SqlConnection &database)
{
    const std::vector<SqlRow> metadata =
        database.query(QStringLiteral("SELECT account_id FROM sync_metadata WHERE id = 1"));
    if (metadata.empty() || metadata.front().value(QStringLiteral("account_id")).isNull())
        return;
    const QString now = Instant::now().toUtc().toIsoString();
    // Goals already waiting in either listed state are skipped, so a second run adds no
    // duplicates. A NULL sync_id would never match a queued row.
    database.execute(QStringLiteral(R"sql(
INSERT INTO sync_outbox (entity_type, entity_key, operation, payload_json, changed_at, created_at)
SELECT 'focus_weekly_goals', goal.sync_id, 'upsert', '{}', ?1, ?1
FROM focus_weekly_goals AS goal
WHERE NOT EXISTS (
  SELECT 1 FROM sync_outbox AS queued
  WHERE queued.entity_type = 'focus_weekly_goals' AND queued.entity_key = goal.sync_id
    AND queued.state IN ('pending', 'blocked_local_only'))
ORDER BY goal.id
)sql"),
                     {now});
}

} // namespace orvel
