/*
 * Pins the exact Turkish wording of the weekly goal cards without building a widget: durations,
 * dates, the week line, the scope label, percentages and the debt sentences. Goals and plans are
 * built in memory from field structs and handed straight to the text functions, so no database,
 * clock or event loop takes part. The plan's figures are set by hand, which means these cases
 * check wording, rounding and fallbacks, not how a debt or an overrun is computed.
 */
#include "features/focus/goals/weekly_goal_card_texts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace weekly_goal_card_texts_test {

FocusWeeklyGoal goalOf(FocusWeeklyGoalFields fields) { return FocusWeeklyGoal(std::move(fields)); }

TEST(WeeklyGoalCardTexts, DurationsDatesAndTheWeekLine)
{
    // Minutes are padded to two digits once an hour stands before them: 60 gives "1 dk", while
    // 3661 = 3600 + 60 + 1 gives "1 sa 01 dk" with the last second cut off. A negative length
    // reads as zero.
    const struct {
        qint64 seconds;
        const char *text;
    } durations[] = {{0, "0 sn"},   {59, "59 sn"},         {60, "1 dk"},           {3599, "59 dk"},
                     {3600, "1 sa 00 dk"}, {3661, "1 sa 01 dk"}, {36000, "10 sa 00 dk"}, {-5, "0 sn"}};
    for (const auto &d : durations)
        EXPECT_EQ(formatGoalSeconds(d.seconds), QString::fromUtf8(d.text)) << d.seconds;
    EXPECT_EQ(goalDateLabel(QDate(2026, 3, 5)), u"05.03"_s);

    // The week of the spring clock change in Europe: its Sunday is still six calendar days on.
    const Instant monday = Instant::local(2026, 3, 23);
    EXPECT_EQ(goalWeekEnd(monday), QDate(2026, 3, 29));
    const auto scope = [&](std::vector<qint64> categories, std::vector<qint64> platforms) {
        return goalOf({.weekStart = monday, .categoryIds = categories, .platformIds = platforms});
    };
    // The flag says whether platforms count. With it off, two platform ids and no category make an
    // empty scope, so the line says "kapsam yok".
    EXPECT_EQ(goalWeekLine(scope({1, 2}, {7}), true), u"23.03 – 29.03 · 2 kategori · 1 platform"_s);
    EXPECT_EQ(goalWeekLine(scope({}, {7, 8}), false), u"23.03 – 29.03 · kapsam yok"_s);
    EXPECT_EQ(goalWeekLine(scope({}, {7, 8}), true), u"23.03 – 29.03 · 2 platform"_s);
}

TEST(WeeklyGoalCardTexts, TheLimitScopeAndItsLabel)
{
    // Id 2 stands before id 1 here while the goal lists {1, 2}, so a label built in the goal's
    // order would fail. The category without an id must match nothing.
    const std::vector<Category> categories = {Category(CategoryFields{.id = 2, .name = u"Ev"_s}),
                                              Category(CategoryFields{.id = 1, .name = u"İş"_s}),
                                              Category(CategoryFields{.name = u"Kimliksiz"_s})};
    const std::vector<CreatorPlatform> platforms = {CreatorPlatform(CreatorPlatformFields{.id = 7, .name = u"Podcast"_s})};
    const auto goal = [](qint64 limit, std::vector<qint64> limitCategories) {
        return FocusWeeklyGoal(FocusWeeklyGoalFields{
            .limitSeconds = limit, .categoryIds = {1, 2}, .platformIds = {7}, .limitCategoryIds = limitCategories});
    };
    EXPECT_EQ(limitScopeLabel(goal(3600, {}), categories, platforms, true), u"Ev · İş · Podcast"_s)
        << "the target scope stands in, in the lists' order";
    EXPECT_EQ(limitScopeLabel(goal(3600, {}), categories, platforms, false), u"Ev · İş"_s);
    EXPECT_EQ(limitScopeLabel(goal(3600, {1}), categories, platforms, true), u"İş"_s);
    EXPECT_EQ(limitScopeLabel(goal(0, {}), categories, platforms, true), u""_s) << "no limit borrows nothing";
}

TEST(WeeklyGoalCardTexts, SharesDebtsAndTheExceededLimit)
{
    const auto plan = [](FocusWeeklyPlanFields fields) { return FocusWeeklyPlan(std::move(fields)); };
    const FocusWeeklyGoal goal(FocusWeeklyGoalFields{.targetSeconds = 3600, .limitSeconds = 3600});
    // 5400 / 3600 is 1.5, yet the share stops at 100%.
    EXPECT_EQ(goalPercent(goalTargetRatio(plan({.goal = goal, .weekSeconds = 5400}))), u"100%"_s);
    EXPECT_EQ(goalPercent(goalTargetRatio(plan({.goal = goal, .weekSeconds = 1818}))), u"51%"_s) << "50.5 rounds up";
    // Without a target there is nothing to divide by; the ratio must come out as 0.
    EXPECT_EQ(goalTargetRatio(plan({.goal = FocusWeeklyGoal(FocusWeeklyGoalFields{}), .weekSeconds = 50})), 0.0);

    const FocusWeeklyPlan over = plan({.goal = goal, .limitWeekSeconds = 3690, .overLimitSeconds = 90});
    // The 90 s over the limit read as 1 dk in both texts: the spare 30 s are cut, not rounded.
    EXPECT_EQ(u"+"_s + formatGoalSeconds(over.overLimitSeconds()), u"+1 dk"_s);
    EXPECT_EQ(limitExceededText(over), u"Haftalık sınır aşıldı: 1 dk. Bu süre devreden borca eklenecek."_s);

    EXPECT_EQ(targetDebtText(plan({.goal = goal, .carriedTargetDebtSeconds = 7200, .remainingTargetDebtSeconds = 7200})),
              u"Geçmiş çalışma borcu: 2 sa 00 dk"_s);
    // Once part of the debt is repaid, the sentence gives what is left, 7200 - 1800 = 5400, and
    // then the repaid part.
    EXPECT_EQ(targetDebtText(plan({.goal = goal,
                                   .carriedTargetDebtSeconds = 7200,
                                   .repaidTargetDebtSeconds = 1800,
                                   .remainingTargetDebtSeconds = 5400})),
              u"Geçmiş çalışma borcu: 1 sa 30 dk kaldı · bu hafta 30 dk ödendi"_s);
    EXPECT_EQ(limitDebtText(plan({.goal = goal, .carriedLimitDebtSeconds = 600})),
              u"Devreden sınır borcu: 10 dk · bu haftanın kullanılabilir sınırı düşürüldü"_s);
}

} // namespace weekly_goal_card_texts_test
} // namespace orvel
