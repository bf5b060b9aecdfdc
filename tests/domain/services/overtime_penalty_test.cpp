/*
 * Checks how tracked time is scored against a baseline or an estimate, how a category's priority
 * is blended with its ancestors, and how direct seconds add up through the category tree. The last
 * test joins two of these: direct times become totals, and totals far enough above the baseline
 * become signals. The trees include orphans and loops, which must still end in a value.
 */
#include "domain/services/category_time.h"
#include "domain/services/overtime_penalty.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

TEST(OvertimePenalty, ScoresTrackedTimeAgainstTheBaseline)
{
    struct Case {
        const char *name;
        qint64 priority;
        OvertimeScope scope;
        qint64 seconds;
        int expected;
    };
    const qint64 categoryP1 = 150 * 60;
    const qint64 taskP3 = 240 * 60;
    // Up to the cap, priorities 1 and 2 fit 80 points per full baseline of excess: 1.5 times gives
    // 0.5 * 80 = 40 and 2.25 times gives 100. 1.01 times gives 0.8, rounded to 1. Priority 3 jumps
    // from 0 to a flat 55 at 2.5 times.
    const Case cases[] = {
        {"at the baseline", 1, OvertimeScope::category, categoryP1, 0},
        {"1.5 times at priority 1", 1, OvertimeScope::category, categoryP1 * 3 / 2, 40},
        {"1.5 times at priority 2", 2, OvertimeScope::platform, 300 * 60 * 3 / 2, 40},
        {"2.25 times", 1, OvertimeScope::category, categoryP1 * 9 / 4, 100},
        {"far beyond is capped", 2, OvertimeScope::routine, 360 * 60 * 10, 100},
        {"priority 3 below 2.5 times", 3, OvertimeScope::task, taskP3 * 249 / 100, 0},
        {"priority 3 from 2.5 times", 3, OvertimeScope::task, taskP3 * 5 / 2, 55},
        {"priority 3 far beyond", 3, OvertimeScope::contentIdea, 720 * 60 * 4, 55},
        {"priority 4 never", 4, OvertimeScope::task, 1000000, 0},
        {"priority 9 reads as 5", 9, OvertimeScope::task, 1000000, 0},
        {"priority 0 reads as 1", 0, OvertimeScope::task, 90 * 60 * 3 / 2, 40},
        {"no time", 1, OvertimeScope::task, 0, 0},
        {"rounds to the nearest score", 1, OvertimeScope::task, 90 * 60 * 101 / 100, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OvertimePenalty::forDuration(c.priority, c.scope, c.seconds).score(), c.expected);
    }
}

TEST(OvertimePenalty, ScoresATaskAgainstItsEstimate)
{
    // Estimates are in minutes and tracked time in seconds: 45 minutes on an estimate of 30 is 1.5
    // times. With no estimate the baseline of 90 minutes applies, so the same time scores 0.
    EXPECT_EQ(OvertimePenalty::forTask(30, 1, 45 * 60).score(), 40);
    EXPECT_EQ(OvertimePenalty::forTask(std::nullopt, 1, 45 * 60).score(), 0);
    EXPECT_EQ(OvertimePenalty::forTask(std::nullopt, 1, 90 * 60).score(), 0);
    EXPECT_EQ(OvertimePenalty::forTask(std::nullopt, 1, 135 * 60).score(), 40);
    EXPECT_EQ(OvertimePenalty::forTask(0, 1, 135 * 60).score(), 40); // an estimate of 0 uses the baseline
    EXPECT_EQ(OvertimePenalty::forTask(20, 3, 50 * 60).score(), 55);
    // An estimate whose seconds do not fit 64 bits is far above any tracked time.
    EXPECT_EQ(OvertimePenalty::forTask((qint64(1) << 62) + 1, 1, 45 * 60).score(), 0);
    // Wrapped 64-bit products would be 60 s for the estimate above and -60 s for this one, and 60
    // s would turn 45 minutes into a full score.
    EXPECT_EQ(OvertimePenalty::forTask(std::numeric_limits<qint64>::max(), 2, 45 * 60).score(), 0);
}

TEST(OvertimePenalty, BlendsACategoryPriorityWithItsAncestors)
{
    const std::vector<Category> categories = {
        category(1, u"Kök 5"_s, std::nullopt, 5), category(2, u"Çocuk 1"_s, 1, 1), category(3, u"Kök 1"_s, std::nullopt, 1),
        category(4, u"Çocuk 5"_s, 3, 5),          category(5, u"Torun"_s, 2, 1),   category(6, u"Yetim"_s, 99, 2),
        category(7, u"Döngü a"_s, 8, 1),          category(8, u"Döngü b"_s, 7, 5),
    };
    struct Case {
        std::optional<qint64> id;
        qint64 expected;
    };
    // The parent's blended priority weighs 0.7 and the own one 0.3, and each level is rounded
    // before the next uses it: category 5 takes 4 from category 2, not 3.8. An orphan keeps its
    // own priority; an unknown or absent id gives 3.
    const Case cases[] = {
        {1, 5}, {2, 4} /* 3.5 + 0.3 */, {4, 2} /* 0.7 + 1.5 */, {5, 3} /* 2.8 + 0.3 */,
        {6, 2}, {42, 3},                {std::nullopt, 3},       {7, 2} /* b meets a again and blends a's own 1: 2.2, then 1.4 + 0.3 */,
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.value_or(-1));
        EXPECT_EQ(OvertimePenalty::priorityForCategory(categories, c.id), c.expected);
    }
    const std::map<qint64, qint64> all = OvertimePenalty::prioritiesForCategories(categories);
    EXPECT_EQ(all.size(), categories.size());
    EXPECT_EQ(all.at(2), 4);
    EXPECT_EQ(all.at(4), 2);
}

TEST(CategoryTime, SumsDirectSecondsUpTheTree)
{
    const std::vector<Category> categories = {
        category(1, u"Kök"_s, std::nullopt, 1), category(2, u"A"_s, 1, 4), category(3, u"B"_s, 1, 1),
        category(4, u"Döngü"_s, 5, 2),          category(5, u"Döngü 2"_s, 4, 2), category(6, u"Yetim"_s, 77, 2),
    };
    const std::map<qint64, qint64> direct = {{2, 9000}, {3, 6000}, {4, 100}, {5, 200}, {6, 50}, {77, 1}};
    // Id 77 is no category, so its second is dropped, and orphan 6 keeps its own 50. In the loop,
    // 4 collects 100 + 200 while 5 stays at 200.
    EXPECT_EQ(aggregateCategoryTotals(categories, direct),
              (std::map<qint64, qint64>{{1, 15000}, {2, 9000}, {3, 6000}, {4, 300}, {5, 200}, {6, 50}}));

    // Kök: 15000 s against 9000 at priority 1 (53); A is priority 4; B: 6000 s is below 9000.
    const std::map<qint64, OvertimeSignal> signals = categoryOvertimeSignalsFromDirectTime(categories, direct);
    // 15000 / 9000 is 1.67, and 0.67 * 80 rounds to 53. Categories that score 0 are left out of
    // the map.
    EXPECT_EQ(signals, (std::map<qint64, OvertimeSignal>{{1, OvertimeSignal(53)}}));
}
