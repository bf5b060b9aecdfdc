#include "sync/outbox/outbox_order.h"

#include "sync/released_sync_entities.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The number of ancestors of the upserted row of `table`, following parent_id at most 255
// steps and stopping at the first id seen twice, so a cycle or a broken chain cannot stall
// the order; 0 for any other row. Most rows are roots or their children: those two depths are
// read from two index lookups, and only deeper rows take the recursive walk.
QString treeDepth(const QString &table)
{
    return uR"(CASE WHEN sync_outbox.operation = 'upsert' AND sync_outbox.entity_type = '%1' THEN COALESCE((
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
WHERE node.sync_id = sync_outbox.entity_key), 0) ELSE 0 END)"_s
        .arg(table);
}

const QStringList &treeTables()
{
    static const QStringList tables = {u"categories"_s, u"tasks"_s, u"creator_idea_tasks"_s};
    return tables;
}

const QString kChangeTimeThenId = u"sync_outbox.changed_at ASC, sync_outbox.id ASC"_s;

} // namespace

QString outboxOrderBy(const ReleasedSyncEntities &released)
{
    const QString rank = released.dependencyRankSql();
    return u"ORDER BY CASE WHEN sync_outbox.operation = 'delete' THEN 1 ELSE 0 END ASC, "_s
           u"CASE WHEN sync_outbox.operation = 'delete' THEN NULL ELSE CASE sync_outbox.entity_type "_s
           + rank + u" ELSE 2147483647 END END ASC, "_s + treeDepth(treeTables()[0]) + u" ASC, "_s
           + treeDepth(treeTables()[1]) + u" ASC, "_s + treeDepth(treeTables()[2])
           + u" ASC, CASE WHEN sync_outbox.operation = 'delete' THEN CASE sync_outbox.entity_type "_s + rank
           + u" ELSE -1 END ELSE NULL END DESC, "_s + kChangeTimeThenId;
}

std::vector<OutboxOrderClass> outboxOrderClasses(const ReleasedSyncEntities &released)
{
    std::vector<OutboxOrderClass> classes;
    for (const QString &type : released.tables()) {
        const bool tree = treeTables().contains(type);
        classes.push_back({type, u"upsert"_s,
                           u"ORDER BY "_s + (tree ? treeDepth(type) + u" ASC, "_s : QString()) + kChangeTimeThenId,
                           !tree});
    }
    for (auto type = released.tables().rbegin(); type != released.tables().rend(); ++type)
        classes.push_back({*type, u"delete"_s, u"ORDER BY "_s + kChangeTimeThenId, true});
    return classes;
}

} // namespace orvel
