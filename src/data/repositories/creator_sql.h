#pragma once

#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_statement.h"
#include "core/database/sqlite/sql_value.h"
#include "core/errors/errors.h"
#include "data/repositories/stable_order.h"

#include <QString>
#include <QSet>
#include <algorithm>
#include <vector>

// SQL and the reorder check shared by the creator store's files.
namespace orvel::creator_sql {

// Inventory records selected as d.* from creator_devices d LEFT JOIN creator_device_categories c.
inline const QString &deviceOrder()
{
    static const QString order = QStringLiteral("CASE WHEN d.category_id IS NULL THEN 1 ELSE 0 END ASC, ")
        + canonicalSortOrderBy(QStringLiteral("c.created_at ASC, c.name COLLATE NOCASE ASC"), QStringLiteral("c"))
        + QStringLiteral(", CASE WHEN d.due_date IS NULL THEN 1 ELSE 0 END ASC, d.due_date ASC, "
                         "d.name COLLATE NOCASE ASC");
    return order;
}

inline const QString &categoryOrder()
{
    static const QString order = canonicalSortOrderBy(QStringLiteral("created_at ASC, name COLLATE NOCASE ASC"));
    return order;
}

// Sibling blocks of one parent.
inline const QString &blockOrder()
{
    static const QString order =
        canonicalSortOrderBy(QStringLiteral("created_at ASC, title COLLATE NOCASE ASC, block_type ASC"));
    return order;
}

inline QString platformOrder() { return QStringLiteral("name COLLATE NOCASE ASC, id ASC"); }
inline QString ideaOrder() { return QStringLiteral("created_at DESC, id DESC"); }
inline QString timeEntryOrder() { return QStringLiteral("started_at DESC, id DESC"); }

// The fewest sort keys that turn the `stored` sibling order into `wanted`. Refuses with
// `mismatch` a wanted list that is not a new order of exactly the stored rows, and with
// `stale` a stored order that is no longer the `seen` one the user dragged in.
inline StableOrderPlan planCreatorReorder(SqlConnection &transaction, const StableOrderKeys &keys,
                                          const std::vector<qint64> &stored, const std::vector<qint64> &wanted,
                                          const std::vector<qint64> &seen, const QString &mismatch,
                                          const QString &stale)
{
    const QSet<qint64> ids(wanted.begin(), wanted.end());
    const bool sameRows = qsizetype(wanted.size()) == ids.size() && wanted.size() == stored.size()
        && std::all_of(stored.begin(), stored.end(), [&](qint64 id) { return ids.contains(id); });
    if (!sameRows)
        throw StateError(mismatch);
    if (stored != seen)
        throw StateError(stale);
    const StableOrderPlan plan = planStableOrder(keys, wanted, singleStableMoveId(stored, wanted));
    guardStableOrderPlan(transaction, plan);
    return plan;
}

// Runs a prepared statement with `values` to its end, ready for the next run.
inline void runPrepared(SqlStatement &statement, const std::vector<SqlValue> &values)
{
    statement.bindAll(values);
    while (statement.step()) {
    }
    statement.reset();
}

} // namespace orvel::creator_sql
