/*
 * Checks the rules behind the weekly goal editor as plain functions, with no dialog. A goal is
 * turned into editable text fields, the fields are read back leniently into seconds, and saving
 * merges one half, target or limit, into the original goal while the other half passes through.
 * The last test covers how the flat category list becomes the indented rows the editor shows.
 */
#include "features/focus/goals/weekly_goal_editor_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace weekly_goal_editor_rules_test {

// The limit's category 3 lies outside the target's {1, 2}, so a kept limit scope can be told from
// a borrowed one.
FocusWeeklyGoal goalWith(qint64 target, qint64 limit)
{
    return FocusWeeklyGoal(FocusWeeklyGoalFields{.id = 4,
                                                 .targetSeconds = target,
                                                 .limitSeconds = limit,
                                                 .categoryIds = {1, 2},
                                                 .platformIds = {7},
                                                 .limitCategoryIds = {3},
                                                 .limitPlatformIds = {}});
}

TEST(WeeklyGoalEditorRules, FieldsOpenFromTheGoalAndReadLeniently)
{
    const auto opened = weeklyGoalEditorFieldsOf(goalWith(5400, 0));
    EXPECT_EQ(opened.hours, u"1"_s);
    EXPECT_EQ(opened.minutes, u"30"_s);
    EXPECT_EQ(opened.limitHours, u""_s) << "no limit leaves the limit fields empty";
    // 3661 s leaves one minute after the hour; its last second has no field and is lost on saving.
    EXPECT_EQ(weeklyGoalEditorFieldsOf(goalWith(3661, 7200)).minutes, u"1"_s);

    // Text that is no whole number reads as 0, and so does a negative one. Too large a number is
    // cut to the maximum, but one too long for 64 bits cannot be read at all and gives 0, not
    // 8760.
    const struct {
        const char *text;
        qint64 maximum, value;
    } reads[] = {{"1.5", 8760, 0}, {" 2 ", 8760, 2}, {"-3", 8760, 0}, {"90", 59, 59}, {"9000", 8760, 8760},
                 {"+4", 59, 4},    {"", 59, 0},      {"abc", 59, 0}, {"99999999999999999999", 8760, 0}};
    for (const auto &r : reads)
        EXPECT_EQ(readWeeklyGoalField(QString::fromLatin1(r.text), r.maximum), r.value) << r.text;

    EXPECT_EQ(weeklyGoalSecondsOf(u"1"_s, u"30"_s), 5400);
    // 8760 * 3600 + 59 * 60 = 31539540, cut to 31536000, which is 8760 full hours.
    EXPECT_EQ(weeklyGoalSecondsOf(u"8760"_s, u"59"_s), 31536000) << "clamped to what the command accepts";
}

TEST(WeeklyGoalEditorRules, SavingChangesOnlyItsHalf)
{
    const FocusWeeklyGoal goal = goalWith(3661, 7200);
    WeeklyGoalEditorFields fields = weeklyGoalEditorFieldsOf(goal);
    const FocusWeeklyGoal target = savedWeeklyGoal(goal, fields, true);
    EXPECT_EQ(target.targetSeconds(), 3660) << "the seconds are dropped";
    EXPECT_EQ(target.limitSeconds(), 7200);
    EXPECT_EQ(target.limitCategoryIds(), std::vector<qint64>{3});

    // The minutes still hold the "0" read from 7200 s, so 10 hours make 36000. The limit's
    // platforms were empty already; clearing its categories leaves both lists empty, and that
    // triggers the borrowing.
    fields.limitHours = u"10"_s;
    fields.limitCategories.clear();
    const FocusWeeklyGoal ownScopeEmpty = savedWeeklyGoal(goal, fields, false);
    EXPECT_EQ(ownScopeEmpty.limitSeconds(), 36000);
    EXPECT_EQ(ownScopeEmpty.limitCategoryIds(), (std::vector<qint64>{1, 2})) << "the target scope stands in";
    EXPECT_EQ(ownScopeEmpty.limitPlatformIds(), std::vector<qint64>{7});
    EXPECT_EQ(ownScopeEmpty.targetSeconds(), 3661);

    fields.limitHours = u"0"_s;
    fields.limitMinutes = u""_s;
    // A scope of its own does not survive without a limit: 9 is dropped, and the target's ids are
    // not borrowed either.
    fields.limitCategories = {9};
    const FocusWeeklyGoal noLimit = savedWeeklyGoal(goal, fields, false);
    EXPECT_EQ(noLimit.limitSeconds(), 0);
    EXPECT_TRUE(noLimit.limitCategoryIds().empty());
    EXPECT_EQ(noLimit.id(), goal.id());
}

TEST(WeeklyGoalEditorRules, TheCategoryTree)
{
    const auto category = [](qint64 id, const char *name, double order, std::optional<qint64> parent = std::nullopt,
                             bool deleted = false) {
        return Category(CategoryFields{.id = id, .name = QString::fromLatin1(name), .parentId = parent,
                                       .sortOrder = order, .isDeleted = deleted});
    };
    // Roots go by sort order, then by name, so "B" precedes "b" although its id is higher. C hangs
    // under the deleted X; it is kept as a root, but after the proper ones despite its order 0. P
    // and Q are each other's parent: the loop is cut at P, and both appear once.
    const auto rows = flattenWeeklyGoalCategories({category(1, "A", 1), category(2, "B", 0), category(3, "A1", 0, 1),
                                                   category(4, "X", 0, {}, true), category(5, "C", 0, 4),
                                                   category(6, "b", 5), category(7, "B", 5), category(8, "P", 0, 9),
                                                   category(9, "Q", 0, 8)});
    std::vector<QString> outline;
    for (const auto &row : rows)
        outline.push_back(u"%1:%2"_s.arg(row.category.name()).arg(row.depth));
    EXPECT_EQ(outline, (std::vector<QString>{u"B:0"_s, u"A:0"_s, u"A1:1"_s, u"B:0"_s, u"b:0"_s, u"C:0"_s, u"P:0"_s,
                                             u"Q:1"_s}));
}

} // namespace weekly_goal_editor_rules_test
} // namespace orvel
