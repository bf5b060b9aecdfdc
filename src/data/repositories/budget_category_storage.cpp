/*
 * Keeps the category names written in budget entries and subscriptions in step with the rows of
 * budget_categories. The link between them is the name and not an id, so a rename has to rewrite
 * the text in both using tables as well as the row itself. Several statements make up one rename,
 * and the caller's transaction is what holds them together.
 */
#include "data/repositories/budget_category_storage.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/utils/text.h"
#include "data/repositories/sql_id_chunks.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// SQLite's LOWER folds ASCII letters only, so the rows to rename are picked here, both sides
// folded the Turkish way ("Çay", "ÇAY" and " çay " name one category).
void renameUses(SqlConnection &transaction, const QString &table, const QString &oldName, const QString &newName)
{
    const QString oldKey = foldTurkish(trimUnicode(oldName));
    std::vector<qint64> ids;
    for (const SqlRow &row : transaction.query(u"SELECT id, category FROM "_s + table + u" WHERE category != ''"_s))
        if (foldTurkish(trimUnicode(row.text(u"category"_s))) == oldKey)
            ids.push_back(row.integer(u"id"_s));
    forEachIdChunk(ids, [&](const QString &placeholders, std::vector<SqlValue> values) {
        // The new name goes in front because the SET placeholder comes before those of the id
        // list.
        values.insert(values.begin(), newName);
        transaction.execute(u"UPDATE "_s + table + u" SET category = ? WHERE id IN ("_s + placeholders + u")"_s, values);
    });
}

} // namespace

QString normalizeBudgetCategory(const QString &name)
{
    return trimUnicode(name).toLower();
}

void ensureBudgetCategory(SqlConnection &transaction, const QString &category, const Instant &now)
{
    const QString name = trimUnicode(category);
    if (name.isEmpty())
        return;
    const QString key = normalizeBudgetCategory(name);
    if (!transaction.query(u"SELECT id FROM budget_categories WHERE normalized_name = ? LIMIT 1"_s, {key}).empty())
        return;
    // The first category gets 1, since MAX over an empty table is NULL and becomes 0; with a
    // highest order of 4 the next is 5.
    const double nextOrder =
        transaction.query(u"SELECT COALESCE(MAX(sort_order), 0) + 1 AS next_order FROM budget_categories"_s)
            .front()
            .real(u"next_order"_s);
    const SqlValue stamp = utcInstantValue(now);
    transaction.execute(u"INSERT OR IGNORE INTO budget_categories (name, normalized_name, sort_order, created_at, "
                        "updated_at) VALUES (?, ?, ?, ?, ?)"_s,
                        {name, key, nextOrder, stamp, stamp});
}

void renameBudgetCategoryUses(SqlConnection &transaction, const QString &oldName, const QString &newName)
{
    renameUses(transaction, u"budget_entries"_s, oldName, newName);
    renameUses(transaction, u"budget_subscriptions"_s, oldName, newName);
}

void renameStoredBudgetCategory(SqlConnection &transaction, const QString &oldName, const QString &newName,
                                const Instant &now)
{
    const QString newTrimmed = trimUnicode(newName);
    const QString oldKey = normalizeBudgetCategory(oldName);
    const QString newKey = normalizeBudgetCategory(newName);
    const bool hasRow =
        !transaction.query(u"SELECT id FROM budget_categories WHERE normalized_name = ?"_s, {oldKey}).empty();
    renameBudgetCategoryUses(transaction, oldName, newTrimmed);
    // Entries may carry a name that has no row; then the new name gets one, unless its key has one
    // already or it is blank.
    if (!hasRow) {
        ensureBudgetCategory(transaction, newTrimmed, now);
        return;
    }
    // A change of case alone works too: from "market" to "Market" both keys are "market", and only
    // the name and the update time change.
    transaction.execute(
        u"UPDATE budget_categories SET name = ?, normalized_name = ?, updated_at = ? WHERE normalized_name = ?"_s,
        {newTrimmed, newKey, utcInstantValue(now), oldKey});
}

} // namespace orvel
