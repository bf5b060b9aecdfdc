#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

class SqlConnection;

// The synchronised tables whose rows hang under a parent row of their own table
// (parent_id): their upserts leave the outbox parents first.
const QStringList &syncTreeTables();

// The number of ancestors of the row of tree table `table` whose sync_id is the SQL
// expression `syncId`, following parent_id at most 255 steps and stopping at the first id
// seen twice, so a cycle or a broken chain cannot stall it; 0 when no row has that id.
QString syncTreeDepthSql(const QString &table, const QString &syncId);

// The outbox keeps that depth on each queued upsert of a tree table (tree_depth, 0 on every
// other row), so a claim reads its rows in order along an index instead of walking the tree
// of every queued row. Triggers keep it true: on the outbox when a row is queued or changes
// entity, on each tree table when a row is inserted, deleted or moved (its whole subtree
// gets its depths again). Adds the column, its claim index and the triggers where missing
// and recomputes every queued depth; the tree tables that do not exist yet are skipped.
void addSyncOutboxTreeDepth(SqlConnection &database);

// (Re)creates the depth triggers of the outbox and of tree table `table`, once the outbox
// has its tree_depth column; does nothing before.
void createSyncTreeDepthTriggers(SqlConnection &database, const QString &table);
// Drops the depth triggers of tree table `table` and its outbox trigger.
void dropSyncTreeDepthTriggers(SqlConnection &database, const QString &table);

} // namespace orvel
