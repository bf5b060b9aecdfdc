/*
 * Translates between an assignment and the text that stands for it in a control, and builds the
 * list of entries to choose from. The writing, reading and listing functions share the two
 * prefixes and the "none" text, so a value taken from an entry reads back as the assignment it was
 * made from. No state is kept between calls.
 */
#include "features/shared/planner/routine_assignment.h"

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kCategoryPrefix = u"category:"_s;
const QString kPlatformPrefix = u"platform:"_s;

// Skips as many characters as the prefix has without comparing them, so the caller must have
// matched the prefix first. "category:12" gives 12; "category:" or "category:x" fails the
// conversion and gives nothing.
std::optional<qint64> idAfter(const QString &value, const QString &prefix)
{
    bool ok = false;
    const qint64 id = value.mid(prefix.size()).toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

} // namespace

QString routineAssignmentValue(std::optional<qint64> categoryId, const std::vector<qint64> &platformIds)
{
    // The category is tested first and wins when platforms are given too: category 3 with
    // platforms 7 and 9 gives "category:3", and without the category the result is "platform:7".
    if (categoryId)
        return kCategoryPrefix + QString::number(*categoryId);
    if (!platformIds.empty())
        return kPlatformPrefix + QString::number(platformIds.front());
    return u"none"_s;
}

RoutineAssignment routineAssignmentFromValue(const std::optional<QString> &value)
{
    if (!value)
        return {};
    RoutineAssignment assignment;
    if (value->startsWith(kCategoryPrefix))
        assignment.categoryId = idAfter(*value, kCategoryPrefix);
    else if (value->startsWith(kPlatformPrefix))
        assignment.platformId = idAfter(*value, kPlatformPrefix);
    // For "none", a header's value or unknown text, neither branch has run and both ids are still
    // empty.
    return assignment;
}

std::vector<RoutineAssignmentItem> routineAssignmentItems(const std::vector<Category> &categories,
                                                          const std::vector<CreatorPlatform> &platforms)
{
    std::vector<RoutineAssignmentItem> items = {{.value = u"none"_s, .label = u"Atanmamış"_s}};
    if (!categories.empty()) {
        items.push_back({.value = u"header:categories"_s, .label = u"Kategoriler"_s, .header = true});
        for (const Category &category : categories)
            items.push_back({.value = kCategoryPrefix + QString::number(category.id().value_or(0)),
                             .label = category.name()});
    }
    if (!platforms.empty()) {
        items.push_back({.value = u"header:platforms"_s, .label = u"Platformlar"_s, .header = true});
        for (const CreatorPlatform &platform : platforms)
            if (platform.id())
                items.push_back({.value = kPlatformPrefix + QString::number(*platform.id()),
                                 .label = platform.name(),
                                 .platform = true});
    }
    return items;
}

} // namespace orvel
