#pragma once

#include "domain/models/category.h"
#include "domain/models/focus_weekly_goal.h"

#include <QString>
#include <set>
#include <vector>

namespace orvel {

// One row of the weekly goal editor's category tree.
struct WeeklyGoalCategoryRow {
    Category category;
    int depth = 0;
};

// The live categories as a tree: each level by sort order, then name by character codes;
// categories under a deleted or missing parent, or in a cycle, follow the tree with their own
// subtrees. Every category appears once.
std::vector<WeeklyGoalCategoryRow> flattenWeeklyGoalCategories(const std::vector<Category> &categories);

// What the editor's fields and check boxes hold.
struct WeeklyGoalEditorFields {
    QString hours{};
    QString minutes{};
    QString limitHours{};
    QString limitMinutes{};
    std::set<qint64> categories{};
    std::set<qint64> platforms{};
    std::set<qint64> limitCategories{};
    std::set<qint64> limitPlatforms{};
    bool operator==(const WeeklyGoalEditorFields &) const = default;
};

// The fields as the editor opens on `goal` (a limit of 0 leaves the limit fields empty).
WeeklyGoalEditorFields weeklyGoalEditorFieldsOf(const FocusWeeklyGoal &goal);

// A duration field read leniently: trimmed, a whole number with an optional sign, anything
// else 0, clamped to 0..`maximum`.
qint64 readWeeklyGoalField(const QString &text, qint64 maximum);

// Hours (0..8760) and minutes (0..59) to seconds, at most what a weekly goal may hold
// (365 days): 8760 h 59 min is stored as 8760 h.
qint64 weeklyGoalSecondsOf(const QString &hours, const QString &minutes);

// The goal "Kaydet" gives: only the target half (`editingTarget`) or only the limit half
// changes; an empty limit scope takes the target scope's ids, a limit of 0 clears both lists.
FocusWeeklyGoal savedWeeklyGoal(const FocusWeeklyGoal &goal, const WeeklyGoalEditorFields &fields,
                                bool editingTarget);

} // namespace orvel
