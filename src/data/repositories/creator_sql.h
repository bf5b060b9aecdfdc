#pragma once

#include "core/database/sqlite/sql_statement.h"
#include "core/database/sqlite/sql_value.h"
#include "data/repositories/stable_order.h"

#include <QString>
#include <QSet>
#include <algorithm>
#include <vector>

// SQL shared by the creator store's files.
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

// Whether `wanted` holds every id of `stored` once and nothing else: a new order of the
// same rows.
inline bool isReorderOf(const std::vector<qint64> &wanted, const std::vector<qint64> &stored)
{
    const QSet<qint64> ids(wanted.begin(), wanted.end());
    return qsizetype(wanted.size()) == ids.size() && wanted.size() == stored.size()
        && std::all_of(stored.begin(), stored.end(), [&](qint64 id) { return ids.contains(id); });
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
