#pragma once

#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_quoting.h"
#include "core/errors/errors.h"
#include "data/repositories/budget_category_storage.h"
#include "data/repositories/record_edit_merge.h"
#include "data/repositories/sql_row_update.h"

namespace orvel {

// The table is the store's literal, never outside input.
// What a budget edit (an entry or a subscription) writes inside the caller's transaction:
// the fields it changed from `opened`, over the row as stored now, with the row of its
// category. Returns the record as written.
template <class Record>
Record writeBudgetEdit(SqlConnection &transaction, const QString &table, const Record &edited, const Record &opened,
                       const QString &notFound, const QString &changedElsewhere, const Instant &now)
{
    const qint64 id = *edited.id();
    const std::vector<SqlRow> rows = transaction.query(
        QStringLiteral("SELECT * FROM ") + quoteSqlIdentifier(table) + QStringLiteral(" WHERE id = ?"), {id});
    // An edit of a row another device deleted would otherwise vanish without notice.
    if (rows.empty())
        throw StateError(notFound);
    const Record record = withEditApplied(rows.front(), opened, edited, changedElsewhere);
    ensureBudgetCategory(transaction, record.category(), now);
    updateRow(transaction, table, record.toDatabaseMap(), QStringLiteral("id = ?"), {id});
    return record;
}

} // namespace orvel
