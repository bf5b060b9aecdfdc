/*
 * Sorts tasks into display groups by platform, by category or by neither. Each task gets a
 * descriptor whose key decides its group, so equal labels under different ids stay apart. One pass
 * collects tasks in input order into mutable groups, found through a map from key to position. A
 * second moves them into the result, which is then sorted by kind, label and key. Nothing is
 * filtered here, so the caller decides which tasks count.
 */
#include "domain/services/today_focus_groups_builder.h"

#include "core/utils/text.h"
#include "domain/services/category_index.h"
#include "domain/services/records_by_id.h"

#include <QStringList>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

struct TodayFocusGroupDescriptor {
    TodayFocusGroupKind kind;
    QString key;
    QString label;
};

struct MutableTodayFocusGroup {
    TodayFocusGroupDescriptor descriptor;
    std::vector<Task> tasks;
};

QString missingCategoryLabel(qint64 id) { return u"Kategori #"_s + QString::number(id); }

// Walks from the category up through its parents and prepends each name, so the path reads from
// the root down. With category 5 named "Kod" and its parent 3 not in the index, the result is
// "Kategori #3 / Kod".
QString _categoryPath(qint64 id, const CategoryIndex &categories)
{
    QStringList parts;
    std::unordered_set<qint64> met;
    std::optional<qint64> current = id;
    // A failed insert means the parent links have looped back to an id already in the path, and
    // the walk ends there.
    while (current && met.insert(*current).second) {
        const Category *category = categories.find(*current);
        if (!category) {
            parts.prepend(missingCategoryLabel(*current));
            break;
        }
        parts.prepend(isBlank(category->name()) ? missingCategoryLabel(*current) : category->name());
        current = category->parentId();
    }
    return parts.join(u" / "_s);
}

int kindRank(TodayFocusGroupKind kind)
{
    switch (kind) {
    case TodayFocusGroupKind::category:
        return 0;
    case TodayFocusGroupKind::platform:
        return 1;
    case TodayFocusGroupKind::unassigned:
        return 2;
    }
    return 2;
}

int _compareGroups(const TodayFocusGroup &a, const TodayFocusGroup &b)
{
    if (const int byKind = kindRank(a.kind()) - kindRank(b.kind()))
        return byKind;
    if (a.kind() == TodayFocusGroupKind::unassigned)
        return 0;
    if (const int byLabel = compareLowered(a.label(), b.label()))
        return byLabel;
    // Groups with equal labels still need a fixed order. Keys compare as text, so category:10
    // comes before category:9.
    return QString::compare(a.key(), b.key(), Qt::CaseSensitive);
}

} // namespace

std::vector<TodayFocusGroup> buildTodayFocusGroups(const std::vector<Task> &tasks,
                                                   const std::vector<Category> &categories,
                                                   const std::vector<CreatorPlatform> &platforms)
{
    const CategoryIndex categoryIndex(categories, RepeatedId::firstWins);
    const auto platformIndex = recordsById(platforms, RepeatedId::firstWins);

    const auto descriptorOf = [&](const Task &task) -> TodayFocusGroupDescriptor {
        // The platform is tested first, so a task with both a platform and a category lands in the
        // platform group only.
        if (task.platformId()) {
            const qint64 id = *task.platformId();
            const auto platform = platformIndex.find(id);
            const bool named = platform != platformIndex.end() && !isBlank(platform->second->name());
            return {TodayFocusGroupKind::platform, u"platform:"_s + QString::number(id),
                    named ? platform->second->name() : u"Platform #"_s + QString::number(id)};
        }
        if (task.categoryId()) {
            const qint64 id = *task.categoryId();
            return {TodayFocusGroupKind::category, u"category:"_s + QString::number(id),
                    categoryIndex.contains(id) ? _categoryPath(id, categoryIndex) : missingCategoryLabel(id)};
        }
        return {TodayFocusGroupKind::unassigned, u"unassigned"_s, u"Atanmamış"_s};
    };

    std::vector<MutableTodayFocusGroup> groups;
    std::unordered_map<QString, std::size_t> groupOfKey;
    for (const Task &task : tasks) {
        TodayFocusGroupDescriptor descriptor = descriptorOf(task);
        // try_emplace copies the key, so the descriptor is still whole when it is moved into a new
        // group. The map stores a position rather than a pointer because push_back can reallocate
        // groups.
        const auto [position, created] = groupOfKey.try_emplace(descriptor.key, groups.size());
        if (created)
            groups.push_back({std::move(descriptor), {}});
        groups[position->second].tasks.push_back(task);
    }

    std::vector<TodayFocusGroup> result;
    result.reserve(groups.size());
    for (MutableTodayFocusGroup &group : groups) {
        result.emplace_back(group.descriptor.kind, std::move(group.descriptor.key), std::move(group.descriptor.label),
                            std::move(group.tasks));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const TodayFocusGroup &a, const TodayFocusGroup &b) { return _compareGroups(a, b) < 0; });
    return result;
}

} // namespace orvel
