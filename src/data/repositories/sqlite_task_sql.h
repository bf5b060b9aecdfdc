#pragma once

#include "data/repositories/stable_order.h"
#include "domain/models/task_status.h"

#include <QString>

// SQL shared by the task store's files.
namespace orvel::task_sql {

// Manual order of task rows, with and without the "tasks." qualification.
inline const QString &canonicalOrder()
{
    static const QString order =
        canonicalSortOrderBy(QStringLiteral("created_at ASC, title COLLATE NOCASE ASC, description ASC"));
    return order;
}
inline const QString &qualifiedCanonicalOrder()
{
    static const QString order = canonicalSortOrderBy(
        QStringLiteral("tasks.created_at ASC, tasks.title COLLATE NOCASE ASC, tasks.description ASC"),
        QStringLiteral("tasks"));
    return order;
}

inline const QString &archivedCode()
{
    static const QString code = toCode(TaskStatus::archived);
    return code;
}

} // namespace orvel::task_sql
