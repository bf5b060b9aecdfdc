/*
 * Maps a planner category to and from its database row and makes edited copies. Missing order,
 * priority and deletion values get defaults on reading, so a row without them still gives a usable
 * category.
 */
#include "domain/models/category.h"

#include "core/utils/nullable.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

Category Category::fromDatabaseMap(const SqlRow &row)
{
    // The fallbacks 0.0, 3 and false equal the defaults in CategoryFields, so a sparse row and a
    // new category agree.
    return Category({
        .id = row.optionalInteger(u"id"_s),
        .name = row.text(u"name"_s),
        .parentId = row.optionalInteger(u"parent_id"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .sortOrder = row.optionalReal(u"sort_order"_s).value_or(0.0),
        .priority = row.optionalInteger(u"priority"_s).value_or(3),
        .isDeleted = readFlag(row, u"is_deleted"_s, false),
    });
}

SqlRow Category::toDatabaseMap() const
{
    // The parent is written even when there is none, while the id is left out.
    return SqlRow{
        {u"name"_s, _f.name},
        {u"parent_id"_s, _f.parentId},
        {u"created_at"_s, _f.createdAt.toIsoString()},
        {u"sort_order"_s, _f.sortOrder},
        {u"priority"_s, _f.priority},
        {u"is_deleted"_s, flagValue(_f.isDeleted)},
    };
}

Category Category::copyWith(const CategoryChanges &changes) const
{
    CategoryFields f = _f;
    // An unset id keeps the present one.
    if (changes.id)
        f.id = changes.id;
    f.name = changed(changes.name, f.name);
    f.sortOrder = changed(changes.sortOrder, f.sortOrder);
    return Category(std::move(f));
}

} // namespace orvel
