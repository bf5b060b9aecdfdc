/*
 * Turns a database's synchronised rows into a set of text lines and describes how two such sets
 * differ. `canonicalRows` makes up an outbox row for each row that has a sync id and lets the
 * outbox's own materializer build the payload, so two databases compare by what they would push,
 * not by their raw columns. `firstDifferences` then shortens the mismatch to something readable.
 */
#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/sqlite/sql_transaction.h"
#include "sync/outbox/outbox_payload_materializer.h"
#include "sync/released_sync_entities.h"
#include "sync/sync_entity_registry.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace orvel::testing {

using namespace Qt::StringLiterals;

// Every synchronised row as the outbox would push it: "type <TAB> sync id <TAB> payload".
inline std::set<QString> canonicalRows(AppDatabase &database)
{
    std::set<QString> rows;
    const OutboxPayloadMaterializer materializer{ReleasedSyncEntities()};
    database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db); // rolled back: nothing of this reading stays
        for (const QString &type : SyncPersistentTableRegistry::canonicalEntityTypesInDependencyOrder()) {
            std::vector<SqlRow> queued;
            qint64 next = 1;
            // These outbox rows exist only in memory, numbered -1, -2 and on, afresh for each
            // type. The empty payload marked as not canonical leaves the real one to the
            // materializer.
            for (const SqlRow &row :
                 db.query(u"SELECT sync_id FROM "_s + type + u" WHERE sync_id IS NOT NULL ORDER BY sync_id"_s))
                queued.push_back(SqlRow({{u"id"_s, -(next++)},
                                         {u"entity_type"_s, type},
                                         {u"entity_key"_s, row.text(u"sync_id"_s)},
                                         {u"operation"_s, u"upsert"_s},
                                         {u"payload_json"_s, u"{}"_s},
                                         {u"payload_is_canonical"_s, 0}}));
            // A refused row stays in the set with its reason, so a refusal on one side only shows
            // up as a difference.
            for (const MaterializedOutboxRow &built : materializer.materialize(db, queued))
                rows.insert(type + u'\t' + built.row.text(u"entity_key"_s) + u'\t'
                            + (built.refusal ? u"refused: "_s + built.refusalMessage : built.row.text(u"payload_json"_s)));
        }
    });
    return rows;
}

// The first rows of `left` that `right` lacks, for a failure message.
inline std::string firstDifferences(const std::set<QString> &left, const std::set<QString> &right)
{
    std::vector<QString> only;
    // Needs both inputs sorted, which std::set guarantees. It looks one way only: rows that just
    // `right` has appear when the arguments are swapped.
    std::set_difference(left.begin(), left.end(), right.begin(), right.end(), std::back_inserter(only));
    QStringList shown;
    // The total is reported in full but at most three rows are shown: 10 missing rows give "10
    // rows" and three lines.
    for (std::size_t i = 0; i < only.size() && i < 3; ++i)
        shown << only[i].left(600);
    return QString::number(only.size()).toStdString() + " rows\n" + shown.join(u'\n').toStdString();
}

} // namespace orvel::testing
