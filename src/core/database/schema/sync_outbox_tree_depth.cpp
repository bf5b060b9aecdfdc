#include "core/database/schema/sync_outbox_tree_depth.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {
namespace {

const QString kOutbox = QStringLiteral("sync_outbox");
const QString kDepthColumn = QStringLiteral("tree_depth");

QString quotedTreeTables()
{
    QStringList quoted;
    for (const QString &table : syncTreeTables())
        quoted << quoteSqlText(table);
    return quoted.join(QStringLiteral(", "));
}

// Gives every queued upsert of `table` in the subtrees under the rows `seedIds` (SQL
// expressions; the seeds themselves need not exist any more), and the rows of `extraKey`,
// their depth again. The walk down is bounded and cycle-safe like the walk up, and reaches
// every row whose first 255 ancestors include a seed: no other depth can have changed.
QString restampSubtrees(const QString &table, const QStringList &seedIds, const QString &extraKey = QString())
{
    QStringList seeds;
    for (const QString &id : seedIds)
        seeds << QStringLiteral("SELECT %1, 0, ',' || %1 || ','").arg(id);
    const QString quotedTable = quoteSqlIdentifier(table);
    return QStringLiteral(
               "UPDATE sync_outbox SET tree_depth = %1 WHERE entity_type = %2 AND operation = 'upsert' "
               "AND entity_key IN (WITH RECURSIVE subtree(id, depth, path) AS (%3 UNION ALL "
               "SELECT child.id, subtree.depth + 1, subtree.path || child.id || ',' FROM subtree "
               "JOIN %4 AS child ON child.parent_id = subtree.id "
               "WHERE subtree.depth < 255 AND instr(subtree.path, ',' || child.id || ',') = 0) "
               "SELECT node.sync_id FROM subtree JOIN %4 AS node ON node.id = subtree.id%5);")
        .arg(syncTreeDepthSql(table, QStringLiteral("sync_outbox.entity_key")), quoteSqlText(table),
             seeds.join(QStringLiteral(" UNION ALL ")), quotedTable,
             extraKey.isEmpty() ? QString() : QStringLiteral(" UNION SELECT ") + extraKey);
}

QString triggerName(const QString &table, const char *event)
{
    return QStringLiteral("sync_%1_tree_depth_%2").arg(table, QString::fromLatin1(event));
}

QString outboxTriggerName(const QString &table, const char *event)
{
    return QStringLiteral("sync_outbox_%1_depth_%2").arg(table, QString::fromLatin1(event));
}

const char *const kEvents[] = {"insert", "update", "delete"};

} // namespace

const QStringList &syncTreeTables()
{
    static const QStringList tables = {QStringLiteral("categories"), QStringLiteral("tasks"),
                                       QStringLiteral("creator_idea_tasks")};
    return tables;
}

QString syncTreeDepthSql(const QString &table, const QString &syncId)
{
    // Most rows are roots or their children: those two depths are read from two index
    // lookups, and only deeper rows take the recursive walk.
    return QStringLiteral(R"(COALESCE((
SELECT CASE WHEN parent.id IS NULL THEN 0 WHEN grandparent.id IS NULL THEN 1 ELSE (
  WITH RECURSIVE walk(id, parent_id, depth, path) AS (
    SELECT start.id, start.parent_id, 0, ',' || start.id || ',' FROM %1 AS start WHERE start.id = node.id
    UNION ALL
    SELECT step.id, step.parent_id, walk.depth + 1, walk.path || step.id || ','
    FROM walk JOIN %1 AS step ON step.id = walk.parent_id
    WHERE walk.depth < 255 AND instr(walk.path, ',' || step.id || ',') = 0)
  SELECT MAX(depth) FROM walk) END
FROM %1 AS node
LEFT JOIN %1 AS parent ON parent.id = node.parent_id AND parent.id <> node.id
LEFT JOIN %1 AS grandparent ON grandparent.id = parent.parent_id AND grandparent.id <> node.id
  AND grandparent.id <> parent.id
WHERE node.sync_id = %2), 0))")
        .arg(quoteSqlIdentifier(table), syncId);
}

void addSyncOutboxTreeDepth(SqlConnection &database)
{
    if (!tableExists(database, kOutbox))
        return;
    addColumn(database, kOutbox, kDepthColumn, QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    // The claim reads each class of the outbox order, the due rows of one type and operation,
    // along this index: its order is the class's order, depth first.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sync_outbox_class_order "
                                    "ON sync_outbox(entity_type, operation, tree_depth, changed_at, id) "
                                    "WHERE state IN ('pending', 'failed')"));
    // The subtree walk of an idea block's move finds the children by parent alone.
    if (tableExists(database, QStringLiteral("creator_idea_tasks")))
        database.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_creator_idea_tasks_parent ON creator_idea_tasks(parent_id)"));
    database.execute(QStringLiteral("UPDATE sync_outbox SET tree_depth = 0 WHERE tree_depth <> 0 "
                                    "AND (operation <> 'upsert' OR entity_type NOT IN (%1))")
                         .arg(quotedTreeTables()));
    for (const QString &table : syncTreeTables()) {
        if (!tableExists(database, table))
            continue;
        database.execute(QStringLiteral("UPDATE sync_outbox SET tree_depth = %1 WHERE entity_type = ? "
                                        "AND operation = 'upsert'")
                             .arg(syncTreeDepthSql(table, QStringLiteral("sync_outbox.entity_key"))),
                         {table});
        createSyncTreeDepthTriggers(database, table);
    }
}

void createSyncTreeDepthTriggers(SqlConnection &database, const QString &table)
{
    if (!tableColumnNames(database, kOutbox).contains(kDepthColumn))
        return;
    dropSyncTreeDepthTriggers(database, table);
    const QString quotedTable = quoteSqlIdentifier(table);
    const QString type = quoteSqlText(table);
    database.execute(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON sync_outbox "
                                    "WHEN NEW.entity_type = %2 AND NEW.operation = 'upsert' BEGIN\n"
                                    "  UPDATE sync_outbox SET tree_depth = %3 WHERE id = NEW.id;\nEND")
                         .arg(quoteSqlIdentifier(outboxTriggerName(table, "insert")), type,
                              syncTreeDepthSql(table, QStringLiteral("NEW.entity_key"))));
    // A row that leaves the tree tables' upserts goes back to 0, which every other class's
    // order takes for granted.
    database.execute(
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF entity_type, entity_key, operation ON sync_outbox "
                       "WHEN NEW.entity_type = %2 OR (OLD.entity_type = %2 AND NEW.entity_type NOT IN (%3)) BEGIN\n"
                       "  UPDATE sync_outbox SET tree_depth = CASE WHEN NEW.entity_type = %2 "
                       "AND NEW.operation = 'upsert' THEN %4 ELSE 0 END WHERE id = NEW.id;\nEND")
            .arg(quoteSqlIdentifier(outboxTriggerName(table, "update")), type, quotedTreeTables(),
                 syncTreeDepthSql(table, QStringLiteral("NEW.entity_key"))));
    // A new row may be the missing parent of rows already there; a deleted one leaves its
    // children without one; a moved one carries its subtree along.
    // Most inserted rows have no children and nothing queued yet (an inbound apply writes many):
    // two index probes spare them the walk.
    const QString hasChildrenOrQueued = QStringLiteral(
        "EXISTS (SELECT 1 FROM %1 WHERE parent_id = %2.id) OR EXISTS (SELECT 1 FROM sync_outbox "
        "WHERE entity_type = %3 AND entity_key = %2.sync_id)");
    database.execute(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 BEGIN\n  %4\nEND")
                         .arg(quoteSqlIdentifier(triggerName(table, "insert")), quotedTable,
                              hasChildrenOrQueued.arg(quotedTable, QStringLiteral("NEW"), type),
                              restampSubtrees(table, {QStringLiteral("NEW.id")})));
    database.execute(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF id, parent_id, sync_id ON %2 "
                                    "WHEN OLD.parent_id IS NOT NEW.parent_id OR OLD.id IS NOT NEW.id "
                                    "OR OLD.sync_id IS NOT NEW.sync_id BEGIN\n  %3\nEND")
                         .arg(quoteSqlIdentifier(triggerName(table, "update")), quotedTable,
                              restampSubtrees(table, {QStringLiteral("NEW.id"), QStringLiteral("OLD.id")},
                                              QStringLiteral("OLD.sync_id"))));
    database.execute(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 WHEN %3 BEGIN\n  %4\nEND")
                         .arg(quoteSqlIdentifier(triggerName(table, "delete")), quotedTable,
                              hasChildrenOrQueued.arg(quotedTable, QStringLiteral("OLD"), type),
                              restampSubtrees(table, {QStringLiteral("OLD.id")}, QStringLiteral("OLD.sync_id"))));
}

void dropSyncTreeDepthTriggers(SqlConnection &database, const QString &table)
{
    for (const char *event : kEvents)
        database.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoteSqlIdentifier(triggerName(table, event))));
    for (const char *event : {"insert", "update"})
        database.execute(
            QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoteSqlIdentifier(outboxTriggerName(table, event))));
}

} // namespace orvel
