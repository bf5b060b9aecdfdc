#include "sync/outbox/outbox_order.h"

#include "sync/released_sync_entities.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The outbox keeps each queued row's number of ancestors in its tree, kept true by the
// triggers of the tree tables, so the order never walks a tree.
const QString kDepthThenChangeTimeThenId =
    u"sync_outbox.tree_depth ASC, sync_outbox.changed_at ASC, sync_outbox.id ASC"_s;

} // namespace

QString outboxOrderBy(const ReleasedSyncEntities &released)
{
    const QString rank = released.dependencyRankSql();
    return u"ORDER BY CASE WHEN sync_outbox.operation = 'delete' THEN 1 ELSE 0 END ASC, "_s
           u"CASE WHEN sync_outbox.operation = 'delete' THEN NULL ELSE CASE sync_outbox.entity_type "_s
           + rank + u" ELSE 2147483647 END END ASC, "_s
           + u"CASE WHEN sync_outbox.operation = 'delete' THEN CASE sync_outbox.entity_type "_s + rank
           + u" ELSE -1 END ELSE NULL END DESC, "_s + kDepthThenChangeTimeThenId;
}

std::vector<OutboxOrderClass> outboxOrderClasses(const ReleasedSyncEntities &released)
{
    std::vector<OutboxOrderClass> classes;
    for (const QString &type : released.tables())
        classes.push_back({type, u"upsert"_s});
    for (auto type = released.tables().rbegin(); type != released.tables().rend(); ++type)
        classes.push_back({*type, u"delete"_s});
    return classes;
}

QString outboxClassOrderBy()
{
    return u"ORDER BY "_s + kDepthThenChangeTimeThenId;
}

} // namespace orvel
