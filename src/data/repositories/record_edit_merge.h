#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/errors/errors.h"

#include <QString>
#include <QStringList>

namespace orvel {

// An edit made on a record as a dialog opened it, applied to the row as stored now. Another
// window or process may have written the row since the dialog opened; a field the user left
// alone keeps what is stored, a field the user changed takes the user's value, and a field
// that both changed, each to its own value, refuses the write with `conflict`.
//
// One column: sets it in `patch` when the edit changed it and the row does not hold that value yet.
void mergeEditedColumn(SqlRow &patch, const QString &column, const SqlValue &opened, const SqlValue &edited,
                       const SqlValue &current, const QString &conflict);

// Every column of the row codecs' `edited` row against `opened` and `current`; the columns of
// `storeKept` are the store's own to write (stamps, histories) and never count as edited.
SqlRow editedColumns(const SqlRow &opened, const SqlRow &edited, const SqlRow &current, const QString &conflict,
                     const QStringList &storeKept = {});

// A field kept outside the row (a link table), by the same rule.
template <class T>
const T &mergedEditField(const T &opened, const T &edited, const T &current, const QString &conflict)
{
    if (edited == opened)
        return current;
    if (current != opened && current != edited)
        throw StateError(conflict);
    return edited;
}

// The record stored as `storedRow` with the columns of the edit applied. The three are compared
// through the row codec, so a value stored in another spelling of the same thing is no change.
template <class Record>
Record withEditApplied(const SqlRow &storedRow, const Record &opened, const Record &edited, const QString &conflict,
                       const QStringList &storeKept = {})
{
    const SqlRow changed = editedColumns(opened.toDatabaseMap(), edited.toDatabaseMap(),
                                         Record::fromDatabaseMap(storedRow).toDatabaseMap(), conflict, storeKept);
    SqlRow merged = storedRow;
    for (const auto &[column, value] : changed.entries())
        merged.set(column, value);
    return Record::fromDatabaseMap(merged);
}

} // namespace orvel
