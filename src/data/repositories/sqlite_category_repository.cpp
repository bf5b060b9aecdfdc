/*
 * Keeps the category tree: listing, adding, moving, setting priorities and deleting. Siblings are
 * ordered by a sort number, which a new category gets from the highest one present and which a
 * move rewrites for the whole target level. Deleting marks a category and its descendants instead
 * of removing their rows, after detaching the tasks and routines that use them. Moving and
 * deleting check first and write afterwards, inside one transaction.
 */
#include "data/repositories/sqlite_category_repository.h"

#include "core/database/guards/active_timer_guard.h"
#include "core/database/handle/app_database.h"
#include "core/database/record_trees.h"
#include "core/errors/errors.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// An edit that finds no row would otherwise be lost without notice, for example after
// another device deleted the category.
StateError categoryNotFound() { return StateError(u"Kategori bulunamadı."_s); }

// The ids of the category bound to its placeholder and of all its descendants, for use
// inside "IN (" and ")".
const QString &subtreeIds()
{
    static const QString sql = record_trees::categoryTree() + u"SELECT id FROM category_tree"_s;
    return sql;
}

// The siblings under one parent, in display order, including those marked deleted. The top level
// needs its own query because "= NULL" matches no row in SQL.
std::vector<qint64> siblingIds(SqlConnection &transaction, std::optional<qint64> parentId)
{
    // Name and id break ties between equal sort numbers, so a renumbering starts from a definite
    // order.
    static const QString order = u" ORDER BY sort_order ASC, name COLLATE NOCASE ASC, id ASC"_s;
    const std::vector<SqlRow> rows =
        parentId ? transaction.query(u"SELECT id FROM categories WHERE parent_id = ?"_s + order, {*parentId})
                 : transaction.query(u"SELECT id FROM categories WHERE parent_id IS NULL"_s + order);
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (const SqlRow &row : rows)
        ids.push_back(row.integer(u"id"_s));
    return ids;
}

} // namespace

std::vector<Category> SqliteCategoryRepository::list(bool includeDeleted)
{
    // SQLite sorts NULL first in ascending order, so top-level categories lead the list.
    static const QString order = u" ORDER BY parent_id ASC, sort_order ASC, name COLLATE NOCASE ASC"_s;
    return _database.read([&](SqlConnection &db) {
        const std::vector<SqlRow> rows =
            db.query((includeDeleted ? u"SELECT * FROM categories"_s
                                     : u"SELECT * FROM categories WHERE is_deleted = 0"_s)
                     + order);
        std::vector<Category> categories;
        categories.reserve(rows.size());
        for (const SqlRow &row : rows)
            categories.push_back(Category::fromDatabaseMap(row));
        return categories;
    });
}

Category SqliteCategoryRepository::create(const Category &category)
{
    return _database.exclusive([&](SqlConnection &db) {
        const std::optional<qint64> &parentId = category.parentId();
        // COALESCE turns the NULL that MAX gives for no siblings into 0, so the first child gets
        // sort number 1. Siblings marked deleted count towards the maximum too.
        const std::vector<SqlRow> rows =
            parentId ? db.query(u"SELECT COALESCE(MAX(sort_order), 0) AS max_order FROM categories WHERE parent_id = ?"_s,
                                {*parentId})
                     : db.query(u"SELECT COALESCE(MAX(sort_order), 0) AS max_order FROM categories "
                                "WHERE parent_id IS NULL"_s);
        const double maxOrder = rows.front().optionalReal(u"max_order"_s).value_or(0.0);
        // Not above 0 (NaN included): after the siblings.
        const double sortOrder = category.sortOrder() > 0 ? category.sortOrder() : maxOrder + 1.0;
        const Category placed = category.copyWith({.sortOrder = sortOrder});
        const qint64 id = db.insert(u"categories"_s, placed.toDatabaseMap());
        return placed.copyWith({.id = id});
    });
}

void SqliteCategoryRepository::move(qint64 categoryId, std::optional<qint64> parentId, std::optional<qint64> beforeId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // Without this check a missing id would still take a position below and leave a gap in the
        // siblings' numbers.
        if (db.query(u"SELECT id FROM categories WHERE id = ? LIMIT 1"_s, {categoryId}).empty())
            throw categoryNotFound();
        // The subtree includes the category itself, so this case must come before the next check
        // to get its own message. An empty parent, meaning the top level, never equals an id.
        if (parentId == categoryId)
            throw StateError(u"Kategori kendisinin altına taşınamaz."_s);
        // Moving a category under its own descendant would close a loop that is cut off from the
        // top level. The first argument is the new parent, the second the root of the subtree
        // searched.
        if (parentId
            && !db.query(u"SELECT 1 FROM categories WHERE id = ? AND id IN ("_s + subtreeIds() + u") LIMIT 1"_s,
                         {*parentId, categoryId})
                    .empty())
            throw StateError(u"Kategori kendi alt kategorisinin altına taşınamaz."_s);

        std::vector<qint64> order = siblingIds(db, parentId);
        // Removed first, so that a move within the same parent does not list the category twice.
        std::erase(order, categoryId);
        // A `beforeId` that is not among the siblings, or is the moved category itself, finds
        // nothing and puts the category at the end.
        const auto before = beforeId ? std::find(order.begin(), order.end(), *beforeId) : order.end();
        order.insert(before, categoryId);
        // The whole level is renumbered from 1. Moving 3 before 1 in the order 1, 2, 3 gives 3, 1,
        // 2 with sort numbers 1, 2, 3. Only the moved row can get a new parent here, as the others
        // already have this one.
        for (std::size_t position = 0; position < order.size(); ++position)
            db.execute(u"UPDATE categories SET parent_id = ?, sort_order = ? WHERE id = ?"_s,
                       {parentId, double(position + 1), order[position]});
        transaction.commit();
    });
}

void SqliteCategoryRepository::updatePriority(qint64 categoryId, qint64 priority)
{
    _database.exclusive([&](SqlConnection &db) {
        // Values outside 1 to 5 are pulled to the nearest end: 0 is stored as 1 and 9 as 5.
        db.execute(u"UPDATE categories SET priority = ? WHERE id = ?"_s, {std::clamp<qint64>(priority, 1, 5), categoryId});
        // SQLite also counts a row whose value stays the same, so 0 means that no row has this id.
        if (db.changes() == 0)
            throw categoryNotFound();
    });
}

void SqliteCategoryRepository::deleteCategory(qint64 categoryId)
{
    static const QString inSubtree = u" IN ("_s + subtreeIds() + u")"_s;
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // Only timers on the categories themselves block; a task that loses its category may keep running.
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::categoryWithSubtree, categoryId);
        // Tasks and routines throughout the subtree become uncategorised, so none is left pointing
        // at a category marked deleted.
        db.execute(u"UPDATE tasks SET category_id = NULL WHERE category_id"_s + inSubtree, {categoryId});
        db.execute(u"UPDATE routines SET category_id = NULL WHERE category_id"_s + inSubtree, {categoryId});
        // The rows stay, so recorded time keeps resolving to a name.
        db.execute(u"UPDATE categories SET is_deleted = 1 WHERE id"_s + inSubtree, {categoryId});
        transaction.commit();
    });
}

} // namespace orvel
