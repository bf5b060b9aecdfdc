#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class SqlConnection;

// Local rows found by their sync id inside the apply transaction. Table names come from the
// registry or the writers' own constants, never from a payload.
namespace sync_rows {

std::optional<qint64> entityId(SqlConnection &transaction, const QString &table, const QString &syncId);
// Null for a null sync id; "<label> yerelde çözülemedi: <sync id>." when no row has it.
SqlValue requiredRelationId(SqlConnection &transaction, const QString &table, const std::optional<QString> &syncId,
                            const QString &label);
// requiredRelationId labelled with the payload's sync id and the key that held the reference.
SqlValue relationOfKey(SqlConnection &transaction, const QString &table, const QString &syncId,
                       const std::optional<QString> &reference, const char *key);
std::vector<qint64> requiredRelationIds(SqlConnection &transaction, const QString &table,
                                        const std::vector<QString> &syncIds, const QString &label);
// Inserts `sync_id` and the columns, or updates the row of that sync id by its id.
void upsertBySyncId(SqlConnection &transaction, const QString &table, const QString &syncId, const SqlRow &columns);
// Records written once: inserts `sync_id` and the columns when no row has the sync id, and
// gives nothing; otherwise writes nothing and gives the stored values of those columns.
std::optional<SqlRow> insertUnlessStored(SqlConnection &transaction, const QString &table, const QString &syncId,
                                         const SqlRow &columns);
// Updates the local row `id` with the columns, or inserts them with the sync id when `id` is empty.
void writeById(SqlConnection &transaction, const QString &table, const std::optional<qint64> &id,
               const QString &syncId, const SqlRow &columns);
// A payload instant as the local tables store it: UTC ISO-8601 with milliseconds.
QString utcText(const Instant &instant);
// Equal values, or two texts that denote the same instant.
bool sameTimestamp(const SqlValue &a, const SqlValue &b);

} // namespace sync_rows

} // namespace orvel
