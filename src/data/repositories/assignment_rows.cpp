/*
 * Looks up each given id in its own table inside the caller's transaction and throws for the first
 * that has no row; an absent id means no assignment and is not checked.
 */
#include "data/repositories/assignment_rows.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

void requireRow(SqlConnection &transaction, const QString &table, const QString &existsSql, qint64 id)
{
    // The table name goes only into the message, so the SQL passed with it must name the same
    // table.
    if (transaction.query(existsSql, {id}).empty())
        throw StateError(table + u'/' + QString::number(id) + u" bulunamadı."_s);
}

} // namespace

void requireAssignmentRows(SqlConnection &transaction, std::optional<qint64> categoryId,
                           std::optional<qint64> platformId)
{
    if (categoryId)
        requireRow(transaction, u"categories"_s, u"SELECT id FROM categories WHERE id = ? LIMIT 1"_s, *categoryId);
    if (platformId)
        requireRow(transaction, u"creator_platforms"_s, u"SELECT id FROM creator_platforms WHERE id = ? LIMIT 1"_s,
                   *platformId);
}

} // namespace orvel
