/*
 * Maps sync ids to local rows and writes incoming columns under them, on the connection the caller
 * passes in. References are resolved first, because a row stores local integer ids while a change
 * names sync ids. Inserts and updates both end in writeById. Table and column names are joined
 * into the SQL text, since SQLite binds values but not identifiers.
 */
#include "sync/apply/sync_row_lookup.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/utils/instant.h"
#include "sync/failures/sync_store_exceptions.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel::sync_rows {

std::optional<qint64> entityId(SqlConnection &transaction, const QString &table, const QString &syncId)
{
    const std::vector<SqlRow> rows =
        transaction.query(u"SELECT id FROM "_s + table + u" WHERE sync_id = ? LIMIT 1"_s, {syncId});
    if (rows.empty())
        return std::nullopt;
    return rows.front().integer(u"id"_s);
}

// An absent reference gives an empty value, but one that is named and not stored throws, so a lost
// link is not written as no link.
SqlValue requiredRelationId(SqlConnection &transaction, const QString &table, const std::optional<QString> &syncId,
                            const QString &label)
{
    if (!syncId)
        return {};
    const std::optional<qint64> id = entityId(transaction, table, *syncId);
    if (!id)
        throw SyncApplyException(label + u" yerelde çözülemedi: "_s + *syncId + u'.');
    return *id;
}

// The label joins record and field: record a1 with key parent_id is reported as a1.parent_id.
SqlValue relationOfKey(SqlConnection &transaction, const QString &table, const QString &syncId,
                       const std::optional<QString> &reference, const char *key)
{
    return requiredRelationId(transaction, table, reference, syncId + u'.' + QLatin1StringView(key));
}

std::vector<qint64> requiredRelationIds(SqlConnection &transaction, const QString &table,
                                        const std::vector<QString> &syncIds, const QString &label)
{
    std::vector<qint64> ids;
    // Order and duplicates are kept, and toInteger always has an id to read, as each sync id here
    // is present and an unknown one throws.
    for (const QString &syncId : syncIds)
        ids.push_back(requiredRelationId(transaction, table, syncId, label).toInteger());
    return ids;
}

void writeById(SqlConnection &transaction, const QString &table, const std::optional<qint64> &id,
               const QString &syncId, const SqlRow &columns)
{
    if (!id) {
        SqlRow row{{u"sync_id"_s, syncId}};
        for (const auto &[column, value] : columns.entries())
            row.set(column, value);
        transaction.insert(table, row);
        return;
    }
    // sync_id is written too, so a row the caller found by other means takes on this sync id.
    // Columns not passed keep their values.
    QStringList assignments{u"sync_id = ?"_s};
    std::vector<SqlValue> values{syncId};
    for (const auto &[column, value] : columns.entries()) {
        assignments << column + u" = ?"_s;
        values.push_back(value);
    }
    // The id goes last because its placeholder follows those of the assignments.
    values.push_back(*id);
    transaction.execute(u"UPDATE "_s + table + u" SET "_s + assignments.join(u", "_s) + u" WHERE id = ?"_s, values);
}

// A stored row is returned unchanged, with just the named columns, for the caller to compare;
// nullopt means the row was inserted. At least one column is needed, or the SELECT has no list.
std::optional<SqlRow> insertUnlessStored(SqlConnection &transaction, const QString &table, const QString &syncId,
                                         const SqlRow &columns)
{
    QStringList names;
    for (const auto &[column, value] : columns.entries())
        names << column;
    const std::vector<SqlRow> rows = transaction.query(
        u"SELECT "_s + names.join(u", "_s) + u" FROM "_s + table + u" WHERE sync_id = ? LIMIT 1"_s, {syncId});
    if (!rows.empty())
        return rows.front();
    writeById(transaction, table, std::nullopt, syncId, columns);
    return std::nullopt;
}

void upsertBySyncId(SqlConnection &transaction, const QString &table, const QString &syncId, const SqlRow &columns)
{
    writeById(transaction, table, entityId(transaction, table, syncId), syncId, columns);
}

QString utcText(const Instant &instant)
{
    return instant.toUtc().toIsoString();
}

bool sameTimestamp(const SqlValue &a, const SqlValue &b)
{
    // Settles two nulls and identical texts, even ones that do not parse.
    if (a == b)
        return true;
    if (!a.isText() || !b.isText())
        return false;
    // Record times: a local row's text without zone is local time, as its writer meant it.
    const std::optional<Instant> x = Instant::tryParse(a.toText());
    const std::optional<Instant> y = Instant::tryParse(b.toText());
    // Differing texts can still match: 12:00+03:00 and 09:00Z on one day are the same moment. If
    // either fails to parse, they count as different.
    return x && y && x->isAtSameMomentAs(*y);
}

} // namespace orvel::sync_rows
