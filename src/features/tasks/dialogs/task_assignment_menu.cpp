/*
 * Turns categories and platforms into the flat, ordered lines of an assignment menu. The
 * unassigned choice comes first, then the category tree walked depth first, then the platforms,
 * with a divider and a header before each of the two groups. Values carry a prefix, as in
 * "category:12" or "platform:12", so equal ids of both kinds stay distinct.
 */
#include "features/tasks/dialogs/task_assignment_menu.h"

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel {

std::vector<TaskAssignmentMenuItem> taskAssignmentMenuItems(const std::vector<Category> &categories,
                                                            const std::vector<CreatorPlatform> &platforms,
                                                            const QString &currentValue)
{
    using Kind = TaskAssignmentMenuItem::Kind;
    std::vector<TaskAssignmentMenuItem> items;
    const auto choice = [&](QString value, QString label, int depth, bool topLevel, bool platform) {
        // Compared before value is moved into the item. If currentValue matches no choice, no line
        // is selected.
        const bool selected = value == currentValue;
        items.push_back({Kind::choice, std::move(value), std::move(label), depth, topLevel, platform, selected});
    };
    const auto heading = [&](QString value, QString label) {
        items.push_back({Kind::divider, {}, {}, 0, false, false, false});
        items.push_back({Kind::header, std::move(value), std::move(label), 0, false, false, false});
    };
    choice(u"none"_s, u"Atanmamış"_s, 0, false, false);

    // Holds the ids on the path from the root to the current category, not all visited ones. A
    // child that repeats an id of that path is skipped, which ends the recursion.
    std::set<qint64> ancestors;
    const std::function<void(const Category &, int)> addBranch = [&](const Category &category, int depth) {
        if (!category.id() || ancestors.count(*category.id()))
            return;
        const qint64 id = *category.id();
        // Root 3 with children 5 and 8 yields 3 at depth 0, then 5 and 8 at depth 1, in input
        // order.
        choice(u"category:"_s + QString::number(id), category.name(), depth, depth == 0, false);
        ancestors.insert(id);
        for (const Category &child : categories)
            if (child.parentId() == id)
                addBranch(child, depth + 1);
        ancestors.erase(id);
    };
    const bool anyTopLevel =
        std::any_of(categories.begin(), categories.end(), [](const Category &c) { return !c.parentId(); });
    // When every category has a parent there is no root to start from, so the heading is left out
    // too.
    if (anyTopLevel) {
        heading(u"header:categories"_s, u"Kategoriler"_s);
        for (const Category &category : categories)
            if (!category.parentId())
                addBranch(category, 0);
    }
    const bool anyPlatform =
        std::any_of(platforms.begin(), platforms.end(), [](const CreatorPlatform &p) { return p.id().has_value(); });
    if (anyPlatform) {
        heading(u"header:platforms"_s, u"Platformlar"_s);
        for (const CreatorPlatform &platform : platforms)
            if (platform.id())
                choice(u"platform:"_s + QString::number(*platform.id()), platform.name(), 0, false, true);
    }
    return items;
}

} // namespace orvel
