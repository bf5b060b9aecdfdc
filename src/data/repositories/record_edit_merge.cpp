/*
 * Works out which columns an edit still has to write, with mergedEditField deciding each one and
 * throwing on a conflict.
 */
#include "data/repositories/record_edit_merge.h"

namespace orvel {

void mergeEditedColumn(SqlRow &patch, const QString &column, const SqlValue &opened, const SqlValue &edited,
                       const SqlValue &current, const QString &conflict)
{
    // An edit the row already holds adds nothing: opened 1, edited 2, current 2 leaves the patch
    // empty.
    if (mergedEditField(opened, edited, current, conflict) != current)
        patch.set(column, edited);
}

SqlRow editedColumns(const SqlRow &opened, const SqlRow &edited, const SqlRow &current, const QString &conflict,
                     const QStringList &storeKept)
{
    SqlRow patch;
    for (const auto &[column, value] : edited.entries()) {
        if (!storeKept.contains(column))
            mergeEditedColumn(patch, column, opened.value(column), value, current.value(column), conflict);
    }
    return patch;
}

} // namespace orvel
