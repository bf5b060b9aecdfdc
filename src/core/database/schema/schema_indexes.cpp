/*
 * Creates the secondary indexes for the tables a database already has, through statements that can
 * run again without effect. One function pairs tables with scripts in a fixed list and probes for
 * each table; the other reads the table names once and adds partial indexes on tasks plus a lookup
 * index on the outbox. Neither opens a transaction or relies on the other having run, so a caller
 * that wants all the indexes or none must hold a transaction itself.
 */
#include "core/database/schema/schema_indexes.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {

// IF NOT EXISTS compares the index name alone. Changing the columns of an entry here leaves an
// existing index of that name as it was, so a new definition needs a new name or a drop first.
void createLatestIndexes(SqlConnection &database)
{
    struct TableIndexes {
        QString table;
        QString statements;
    };
    static const TableIndexes indexes[] = {
        {QStringLiteral("categories"), QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_categories_visible_order ON categories(is_deleted, parent_id, sort_order);
)sql")},
        {QStringLiteral("creator_content_ideas"), QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_creator_ideas_visible ON creator_content_ideas(is_deleted, status, created_at DESC);
CREATE INDEX IF NOT EXISTS idx_creator_ideas_planned_date ON creator_content_ideas(planned_date, is_deleted, id);
)sql")},
        {QStringLiteral("creator_devices"), QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_creator_devices_received_date ON creator_devices(received_date, id);
)sql")},
        {QStringLiteral("time_entries"), QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_time_entries_task_category_aggregate ON time_entries(task_id, category_id, ended_at, duration_seconds);
CREATE INDEX IF NOT EXISTS idx_time_entries_category_started ON time_entries(category_id, started_at);
CREATE INDEX IF NOT EXISTS idx_time_entries_started ON time_entries(started_at DESC);
CREATE INDEX IF NOT EXISTS idx_time_entries_ended ON time_entries(ended_at DESC);
)sql")},
        {QStringLiteral("tasks"), QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_tasks_parent ON tasks(parent_id);
CREATE INDEX IF NOT EXISTS idx_tasks_category ON tasks(category_id);
)sql")},
        {QStringLiteral("routine_time_entries"), QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_routine_time_entries_category_started ON routine_time_entries(category_id, started_at);
CREATE INDEX IF NOT EXISTS idx_routine_time_entries_started ON routine_time_entries(started_at DESC);
CREATE INDEX IF NOT EXISTS idx_routine_time_entries_period ON routine_time_entries(ended_at, started_at, routine_id);
)sql")},
        {QStringLiteral("category_time_entries"), QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_category_time_entries_started ON category_time_entries(started_at DESC);
CREATE INDEX IF NOT EXISTS idx_category_time_entries_ended ON category_time_entries(ended_at DESC);
)sql")},
        {QStringLiteral("creator_time_entries"), QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_creator_time_entries_started ON creator_time_entries(started_at DESC);
CREATE INDEX IF NOT EXISTS idx_creator_time_entries_ended ON creator_time_entries(ended_at DESC);
)sql")},
    };
    for (const TableIndexes &entry : indexes) {
        // CREATE INDEX fails on a missing table even with IF NOT EXISTS, so this guard lets a
        // database with only some of the tables pass.
        if (tableExists(database, entry.table))
            database.executeScript(entry.statements);
    }
}

void createPerformanceIndexes(SqlConnection &database)
{
    const QSet<QString> tables = tableNames(database);
    // SQLite uses a partial index only when the query's own WHERE clause implies the index
    // condition: a list of archived tasks must also ask for routine_id IS NULL to benefit from the
    // first one.
    if (tables.contains(QStringLiteral("tasks")))
        database.executeScript(QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_tasks_archived_updated ON tasks(updated_at DESC, id DESC)
  WHERE status = 'archived' AND routine_id IS NULL;
CREATE INDEX IF NOT EXISTS idx_tasks_completed_at ON tasks(completed_at) WHERE completed_at IS NOT NULL;
)sql"));
    // With both entity columns fixed, the newest queued row is the first index entry; id DESC
    // settles equal changed_at values.
    if (tables.contains(QStringLiteral("sync_outbox")))
        database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sync_outbox_entity_lookup "
                                        "ON sync_outbox(entity_type, entity_key, changed_at DESC, id DESC)"));
}

} // namespace orvel
