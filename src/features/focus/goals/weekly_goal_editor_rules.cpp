/*
 * Holds the logic behind the weekly goal editor, free of widgets. One part orders categories into
 * an indented list. The other carries a goal through the editor and back:
 * weeklyGoalEditorFieldsOf() splits seconds into hour and minute texts and copies the ids into
 * sets, and savedWeeklyGoal() turns the edited fields into a changed copy of the goal. Typed text
 * that can't be read counts as 0 instead of raising an error.
 */
#include "features/focus/goals/weekly_goal_editor_rules.h"

#include "core/utils/text.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

namespace orvel {
namespace {

constexpr qint64 kWeeklyGoalMaxHours = 8760;
constexpr qint64 kWeeklyGoalMaxMinutes = 59;

std::vector<qint64> ascending(const std::set<qint64> &ids) { return {ids.begin(), ids.end()}; }

} // namespace

std::vector<WeeklyGoalCategoryRow> flattenWeeklyGoalCategories(const std::vector<Category> &categories)
{
    std::vector<Category> live;
    for (const Category &category : categories)
        if (!category.isDeleted())
            live.push_back(category);
    // Top-level categories share the key nullopt, so one map serves both roots and children.
    std::map<std::optional<qint64>, std::vector<Category>> byParent;
    for (const Category &category : live)
        byParent[category.parentId()].push_back(category);
    // Stable, so categories equal in order and name keep their input order.
    for (auto &[parent, group] : byParent)
        std::stable_sort(group.begin(), group.end(), [](const Category &a, const Category &b) {
            if (a.sortOrder() != b.sortOrder())
                return a.sortOrder() < b.sortOrder();
            return QStringView(a.name()) < QStringView(b.name());
        });

    std::vector<WeeklyGoalCategoryRow> rows;
    std::set<qint64> visited;
    const std::function<void(const Category &, int)> visit = [&](const Category &category, int depth) {
        // A cycle leads back to an id already seen and stops here; without this check the
        // recursion would not end.
        if (category.id() && !visited.insert(*category.id()).second)
            return;
        rows.push_back({category, depth});
        // A category without an id must stop here: looking up its empty id would find the
        // top-level group and descend into it again.
        if (!category.id())
            return;
        if (const auto children = byParent.find(category.id()); children != byParent.end())
            for (const Category &child : children->second)
                visit(child, depth + 1);
    };
    if (const auto tops = byParent.find(std::nullopt); tops != byParent.end())
        for (const Category &top : tops->second)
            visit(top, 0);
    // What no top-level category reaches starts at depth 0, taken in input order.
    for (const Category &category : live)
        if (category.id() && !visited.count(*category.id()))
            visit(category, 0);
    return rows;
}

WeeklyGoalEditorFields weeklyGoalEditorFieldsOf(const FocusWeeklyGoal &goal)
{
    WeeklyGoalEditorFields fields;
    fields.hours = QString::number(goal.targetSeconds() / 3600);
    // 5400 seconds open as "1" and "30"; seconds short of a full minute are dropped, so 5430 reads
    // the same.
    fields.minutes = QString::number(goal.targetSeconds() % 3600 / 60);
    if (goal.limitSeconds() >= 1) {
        fields.limitHours = QString::number(goal.limitSeconds() / 3600);
        fields.limitMinutes = QString::number(goal.limitSeconds() % 3600 / 60);
    }
    fields.categories = {goal.categoryIds().begin(), goal.categoryIds().end()};
    fields.platforms = {goal.platformIds().begin(), goal.platformIds().end()};
    fields.limitCategories = {goal.limitCategoryIds().begin(), goal.limitCategoryIds().end()};
    fields.limitPlatforms = {goal.limitPlatformIds().begin(), goal.limitPlatformIds().end()};
    return fields;
}

qint64 readWeeklyGoalField(const QString &text, qint64 maximum)
{
    const QString trimmed = trimEcma(text);
    const bool plain = !trimmed.isEmpty() &&
                       std::all_of(trimmed.begin() + ((trimmed[0] == u'+' || trimmed[0] == u'-') ? 1 : 0), trimmed.end(),
                                   [](QChar c) { return isEcmaDigit(c.unicode()); });
    bool ok = false;
    // A lone sign passes the check above but fails here, as does a number too large for qint64;
    // both give 0. "-5" converts and is then clamped to 0.
    const qint64 value = plain ? trimmed.toLongLong(&ok) : 0;
    return std::clamp(ok ? value : qint64(0), qint64(0), maximum);
}

qint64 weeklyGoalSecondsOf(const QString &hours, const QString &minutes)
{
    return clampFocusWeekSeconds(readWeeklyGoalField(hours, kWeeklyGoalMaxHours) * 3600 +
                                 readWeeklyGoalField(minutes, kWeeklyGoalMaxMinutes) * 60);
}

FocusWeeklyGoal savedWeeklyGoal(const FocusWeeklyGoal &goal, const WeeklyGoalEditorFields &fields, bool editingTarget)
{
    if (editingTarget)
        return goal.copyWith({.targetSeconds = weeklyGoalSecondsOf(fields.hours, fields.minutes),
                              .categoryIds = ascending(fields.categories),
                              .platformIds = ascending(fields.platforms)});
    const qint64 limit = weeklyGoalSecondsOf(fields.limitHours, fields.limitMinutes);
    // One ticked id in either list gives the limit its own scope, and the other list then stays
    // empty rather than borrowing from the target.
    const bool ownScope = !fields.limitCategories.empty() || !fields.limitPlatforms.empty();
    std::vector<qint64> categories;
    std::vector<qint64> platforms;
    if (limit != 0) {
        categories = ascending(ownScope ? fields.limitCategories : fields.categories);
        platforms = ascending(ownScope ? fields.limitPlatforms : fields.platforms);
    }
    return goal.copyWith({.limitSeconds = limit, .limitCategoryIds = categories, .limitPlatformIds = platforms});
}

} // namespace orvel
