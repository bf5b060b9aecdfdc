#pragma once

#include <QString>
#include <vector>

namespace orvel {

class ReleasedSyncEntities;

// The outbox order as one ORDER BY clause over "sync_outbox" (unaliased): upserts first, by
// dependency position, parents before their children in the category, task and idea-block
// trees; then deletes, children before parents; then change time and id. The claim reads the
// order class by class (below) and must come out in this one.
QString outboxOrderBy(const ReleasedSyncEntities &released);

// One class of that order: the rows of one entity type and operation. The order leads with
// these two, so its rows are the classes one after another: the upserts of each released type
// in dependency order, then the deletes in the reverse order.
struct OutboxOrderClass {
    QString entityType;
    QString operation;
};
std::vector<OutboxOrderClass> outboxOrderClasses(const ReleasedSyncEntities &released);

// The ORDER BY clause of one class's rows, the order's remaining keys: tree depth (0 but on
// the upserts of the tree tables), change time, id. idx_sync_outbox_class_order delivers it
// for the pending and failed rows of a class without a sort.
QString outboxClassOrderBy();

} // namespace orvel
