/*
 * Copies the content columns of a conflict row into a map under their own names, the same keys
 * recordUnapplied fingerprints.
 */
#include "data/repositories/document_sync_conflict_values.h"

using namespace Qt::StringLiterals;

namespace orvel {

QMap<QString, std::optional<QString>> documentSyncConflictValues(const SqlRow &row)
{
    QMap<QString, std::optional<QString>> values;
    for (const QString &column : {u"owner_sync_id"_s, u"owner_created_at"_s, u"database_scope"_s, u"account_scope"_s,
                                  u"title"_s, u"local_snapshot_json"_s, u"local_intents_json"_s,
                                  u"remote_change_json"_s}) {
        const SqlValue &value = row.value(column);
        // A NULL column keeps its key with no value, matching a conflict recorded without a local
        // document.
        values.insert(column, value.isText() ? std::optional<QString>(value.toText()) : std::nullopt);
    }
    return values;
}

} // namespace orvel
