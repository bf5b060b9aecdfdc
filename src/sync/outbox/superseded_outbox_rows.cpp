#include "sync/outbox/superseded_outbox_rows.h"

#include "core/database/sqlite/sql_connection.h"
#include "data/repositories/sql_id_chunks.h"

using namespace Qt::StringLiterals;

namespace orvel {

QSet<qint64> deleteSupersededOutboxRows(SqlConnection &transaction, const std::vector<qint64> &ids)
{
    QSet<qint64> deleted;
    // Each named row leads along the entity index to its entity's few rows: a claim pays for
    // the rows it names, never for the length of the queue.
    forEachIdChunk(ids, [&](const QString &placeholders, const std::vector<SqlValue> &values) {
        for (const SqlRow &row : transaction.query(
                 u"DELETE FROM sync_outbox WHERE id IN (SELECT older.id FROM sync_outbox AS named "
                 u"JOIN sync_outbox AS older ON older.entity_type = named.entity_type "
                 u"AND older.entity_key = named.entity_key WHERE named.id IN ("_s
                     + placeholders
                     + u") AND older.state <> 'in_flight' AND EXISTS (SELECT 1 FROM sync_outbox AS newer "
                       u"WHERE newer.entity_type = older.entity_type AND newer.entity_key = older.entity_key "
                       u"AND newer.id > older.id)) RETURNING id"_s,
                 values))
            deleted.insert(row.integer(u"id"_s));
    });
    return deleted;
}

} // namespace orvel
