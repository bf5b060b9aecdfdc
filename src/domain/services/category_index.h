#pragma once

#include "domain/models/category.h"
#include "domain/services/records_by_id.h"

#include <QString>
#include <unordered_map>
#include <vector>

namespace orvel {

// Categories by id for the view builders. Walks up the parent links keep a set of
// visited ids, so a loop or an id that names no category ends a walk instead of failing.
class CategoryIndex {
public:
    explicit CategoryIndex(const std::vector<Category> &categories, RepeatedId repeated = RepeatedId::lastWins);

    const Category *find(qint64 id) const;
    bool contains(qint64 id) const { return _byId.contains(id); }
    // The names from the root down to the category, joined by " / "; the walk stops at
    // an id met before or that names no category. Empty for an unknown id.
    QString path(qint64 id) const;
    // The number of known ancestors up to the first repeated or unknown parent.
    qint64 depth(qint64 id) const;

private:
    std::unordered_map<qint64, const Category *> _byId;
};

// A priority limited to 1..5.
inline qint64 clampPriority(qint64 priority) { return priority < 1 ? 1 : (priority > 5 ? 5 : priority); }

// Texts compared by their lower-cased forms, code unit by code unit.
inline int compareLowered(const QString &a, const QString &b)
{
    return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive);
}

// The value under `key`, or `fallback`.
template <class Map>
typename Map::mapped_type valueOr(const Map &map, const typename Map::key_type &key,
                                  typename Map::mapped_type fallback = {})
{
    const auto found = map.find(key);
    return found == map.end() ? fallback : found->second;
}

} // namespace orvel
