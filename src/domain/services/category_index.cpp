/*
 * Answers lookups, display paths and depths from one id map filled at construction. Both upward
 * walks go through `find` and record each id as they reach it, which is what ends them on a loop.
 * The map holds pointers, not copies, so the categories must outlive the index.
 */
#include "domain/services/category_index.h"

#include <QStringList>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

CategoryIndex::CategoryIndex(const std::vector<Category> &categories, RepeatedId repeated)
    : _byId(recordsById(categories, repeated))
{
}

const Category *CategoryIndex::find(qint64 id) const
{
    const auto found = _byId.find(id);
    return found == _byId.end() ? nullptr : found->second;
}

QString CategoryIndex::path(qint64 id) const
{
    QStringList names;
    std::unordered_set<qint64> visited;
    std::optional<qint64> current = id;
    while (current && visited.insert(*current).second) {
        const Category *category = find(*current);
        if (!category)
            break;
        names.prepend(category->name());
        current = category->parentId();
    }
    return names.join(u" / "_s);
}

qint64 CategoryIndex::depth(qint64 id) const
{
    // Seeding the set with the start makes a category that is its own parent give 0; two
    // categories that are each other's parent give 1.
    std::unordered_set<qint64> visited{id};
    qint64 depth = 0;
    const Category *category = find(id);
    while (category && category->parentId()) {
        const qint64 parentId = *category->parentId();
        if (!visited.insert(parentId).second)
            break;
        category = find(parentId);
        if (!category)
            break;
        ++depth;
    }
    return depth;
}

} // namespace orvel
