#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QString>

namespace orvel::testing {

// The reorder handle that assistive tools find under the list's rows by its label, or null.
inline QAccessibleInterface *accessibleHandle(QAbstractItemView *list, const QString &label)
{
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    for (int row = 0; rows && row < rows->childCount(); ++row) {
        QAccessibleInterface *item = rows->child(row);
        for (int index = 0; index < item->childCount(); ++index)
            if (item->child(index)->text(QAccessible::Name) == label)
                return item->child(index);
    }
    return nullptr;
}

} // namespace orvel::testing
