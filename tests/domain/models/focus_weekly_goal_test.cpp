/*
 * Checks how a weekly focus goal is read from and written to a database row, how a weekly plan
 * works out limits and debts from it, and how the daily progress ratio is bounded. Goal tests
 * start from one valid row and change a single column, so a failure points at that column. Plan
 * tests build goals in memory and compare figures worked out by hand. Reading forgives odd numbers
 * and lists but throws on wrong types and unreadable dates.
 */
#include "domain/models/focus_weekly_goal.h"
#include "domain/models/focus_weekly_plan.h"
#include "domain/models/today_goal_progress.h"

#include "core/errors/errors.h"
#include "domain/models/record_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// A valid row that the tests vary one column at a time. It mixes forms on purpose: created_at has
// no zone mark while updated_at ends in Z, and one id list is empty text brackets while another is
// null. The target is 5 hours and the limit 10 hours.
SqlRow weeklyGoalRow()
{
    return SqlRow{
        {u"id"_s, qint64(4)},
        {u"sync_id"_s, u"focus-week:2024-03-04"_s},
        {u"week_start"_s, u"2024-03-04"_s},
        {u"target_seconds"_s, qint64(18000)},
        {u"limit_seconds"_s, qint64(36000)},
        {u"category_ids"_s, u"[1,2]"_s},
        {u"platform_ids"_s, u"[5]"_s},
        {u"limit_category_ids"_s, u"[]"_s},
        {u"limit_platform_ids"_s, nullptr},
        {u"created_at"_s, u"2024-03-04T08:00:00.000"_s},
        {u"updated_at"_s, u"2024-03-05T08:00:00.000Z"_s},
    };
}

// Only the week and the two amounts are given; the remaining fields keep their defaults. 4 March
// 2024 is a Monday.
FocusWeeklyGoal goalWith(qint64 target, qint64 limit)
{
    return FocusWeeklyGoal({.weekStart = Instant::local(2024, 3, 4), .targetSeconds = target, .limitSeconds = limit});
}

// All four arguments are plain qint64, so a swapped pair still compiles. The limit debt comes
// before the target debt: plan(18000, 0, 0, 1500) carries 1500 seconds of target debt and no limit
// debt.
FocusWeeklyPlan plan(qint64 target, qint64 limit, qint64 limitDebt, qint64 targetDebt)
{
    return FocusWeeklyPlan(
        {.goal = goalWith(target, limit), .carriedLimitDebtSeconds = limitDebt, .carriedTargetDebtSeconds = targetDebt});
}

} // namespace

TEST(FocusWeeklyGoal, WritesItsColumnsInOrderWithTheSyncIdFirst)
{
    const FocusWeeklyGoal read = FocusWeeklyGoal::fromDatabaseMap(weeklyGoalRow());
    EXPECT_EQ(read.id(), 4);
    EXPECT_EQ(read.weekStart(), Instant::local(2024, 3, 4));
    // The id is read but not written back, which leaves ten columns. The null limit_platform_ids
    // comes out as [], while both timestamps keep their own zone form.
    const SqlRow expected{
        {u"sync_id"_s, u"focus-week:2024-03-04"_s},
        {u"week_start"_s, u"2024-03-04"_s},
        {u"target_seconds"_s, qint64(18000)},
        {u"limit_seconds"_s, qint64(36000)},
        {u"category_ids"_s, u"[1,2]"_s},
        {u"platform_ids"_s, u"[5]"_s},
        {u"limit_category_ids"_s, u"[]"_s},
        {u"limit_platform_ids"_s, u"[]"_s},
        {u"created_at"_s, u"2024-03-04T08:00:00.000"_s},
        {u"updated_at"_s, u"2024-03-05T08:00:00.000Z"_s},
    };
    EXPECT_EQ(read.toDatabaseMap(), expected);

    // Without a sync id the column is left out rather than written as null, so week_start moves to
    // the front and nine columns remain.
    const SqlRow withoutSyncId = FocusWeeklyGoal::fromDatabaseMap(withColumn(weeklyGoalRow(), u"sync_id"_s, nullptr)).toDatabaseMap();
    EXPECT_FALSE(withoutSyncId.contains(u"sync_id"_s));
    EXPECT_EQ(withoutSyncId.columns().front(), u"week_start"_s);
    EXPECT_EQ(withoutSyncId.size(), 9u);
}

TEST(FocusWeeklyGoal, LimitsSecondsAndDecodesIdListsLeniently)
{
    struct SecondsCase { SqlValue stored; qint64 seconds; };
    // Seconds are held between 0 and 31536000, which is 365 days, and fractions are cut off:
    // 3600.9 gives 3600. Null counts as 0. For 1e300 the bound has to apply before the conversion,
    // since casting a double that large to qint64 is undefined in C++.
    const SecondsCase seconds[] = {
        {qint64(40000000), 31536000}, {qint64(-5), 0}, {nullptr, 0}, {3600.9, 3600}, {-0.5, 0}, {1e300, 31536000},
    };
    for (const auto &c : seconds) {
        SCOPED_TRACE(c.stored.debugText().toStdString());
        EXPECT_EQ(FocusWeeklyGoal::fromDatabaseMap(withColumn(weeklyGoalRow(), u"target_seconds"_s, c.stored)).targetSeconds(),
                  c.seconds);
        EXPECT_EQ(FocusWeeklyGoal::fromDatabaseMap(withColumn(weeklyGoalRow(), u"limit_seconds"_s, c.stored)).limitSeconds(),
                  c.seconds);
    }

    struct IdsCase { SqlValue stored; std::vector<qint64> ids; };
    // Ids come out sorted, unique and above zero, with fractions cut: [3,1,3,0,-2,2.7] gives 1, 2,
    // 3. Strings, booleans, nulls and nested lists are skipped one by one without losing the rest.
    // 0.9 becomes 0 and is dropped, and a number past the qint64 range becomes the largest qint64.
    // Anything that isn't a list gives no ids.
    const IdsCase ids[] = {
        {nullptr, {}},
        {QString(), {}},
        {u"{\"a\":1}"_s, {}},
        {u"[3,1,3,0,-2,2.7]"_s, {1, 2, 3}},
        {u"[\"4\",true,null,[5],0.9,18446744073709551615]"_s, {std::numeric_limits<qint64>::max()}},
    };
    for (const char16_t *column : {u"category_ids", u"platform_ids", u"limit_category_ids", u"limit_platform_ids"}) {
        for (const auto &c : ids) {
            const QString name = QString::fromUtf16(column);
            SCOPED_TRACE(name.toStdString() + " " + c.stored.debugText().toStdString());
            const FocusWeeklyGoal read = FocusWeeklyGoal::fromDatabaseMap(withColumn(weeklyGoalRow(), name, c.stored));
            // The last branch takes whatever name is left, so a fifth column added to the loop
            // needs a branch of its own or it would be compared with the limit platforms.
            const std::vector<qint64> &held = name == u"category_ids"_s        ? read.categoryIds()
                                              : name == u"platform_ids"_s       ? read.platformIds()
                                              : name == u"limit_category_ids"_s ? read.limitCategoryIds()
                                                                                : read.limitPlatformIds();
            EXPECT_EQ(held, c.ids);
        }
    }
    // Lists are written as held.
    const FocusWeeklyGoal built({.weekStart = Instant::local(2024, 3, 4), .categoryIds = {3, 1, 3}});
    // Sorting and removing duplicates belong to reading a row. A goal built in memory writes 3,1,3
    // unchanged.
    EXPECT_EQ(built.toDatabaseMap().value(u"category_ids"_s), SqlValue(u"[3,1,3]"_s));
}

TEST(FocusWeeklyGoal, RefusesWrongTypesAndBadWeekStarts)
{
    // Three failures are kept apart: a value of the wrong SQL type, text that can't be parsed as a
    // date, and text refused with a RangeError, as 2024-03 is. Numeric text such as 60 is still a
    // type error for seconds, and null is refused for the three date columns although seconds and
    // lists accept it.
    enum class Kind { type, format, range };
    struct Case { const char16_t *column; SqlValue value; Kind kind; };
    const Case cases[] = {
        {u"week_start", nullptr, Kind::type},
        {u"created_at", nullptr, Kind::type},
        {u"updated_at", nullptr, Kind::type},
        {u"target_seconds", u"60"_s, Kind::type},
        {u"category_ids", qint64(1), Kind::type},
        {u"sync_id", qint64(1), Kind::type},
        {u"week_start", u"2024-W1-1"_s, Kind::format},
        {u"week_start", u"2024-03"_s, Kind::range},
        {u"created_at", u"pazartesi"_s, Kind::format},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromUtf16(c.column);
        SCOPED_TRACE(column.toStdString() + " = " + c.value.debugText().toStdString());
        const SqlRow row = withColumn(weeklyGoalRow(), column, c.value);
        // EXPECT_THROW needs the exception type written in the source, so it can't be picked from
        // the case data without a branch.
        switch (c.kind) {
        case Kind::type: EXPECT_THROW(FocusWeeklyGoal::fromDatabaseMap(row), TypeError); break;
        case Kind::format: EXPECT_THROW(FocusWeeklyGoal::fromDatabaseMap(row), FormatError); break;
        case Kind::range: EXPECT_THROW(FocusWeeklyGoal::fromDatabaseMap(row), RangeError); break;
        }
    }
}

TEST(FocusWeeklyGoal, CopyKeepsIdentityAndSyncIdIsDerivedFromTheWeek)
{
    const FocusWeeklyGoal read = FocusWeeklyGoal::fromDatabaseMap(weeklyGoalRow());
    // A field left out of copyWith keeps its old value, while an empty list that is passed in
    // clears the old one. That is why platformIds ends up empty and categoryIds stays as read.
    const FocusWeeklyGoal copy =
        read.copyWith({.targetSeconds = 7200, .platformIds = std::vector<qint64>{}, .updatedAt = Instant::local(2024, 3, 6)});
    EXPECT_EQ(copy.targetSeconds(), 7200);
    EXPECT_TRUE(copy.platformIds().empty());
    EXPECT_EQ(copy.categoryIds(), read.categoryIds());
    EXPECT_EQ(copy.limitSeconds(), read.limitSeconds());
    EXPECT_EQ(copy.id(), read.id());
    EXPECT_EQ(copy.syncId(), read.syncId());
    EXPECT_EQ(copy.weekStart(), read.weekStart());
    EXPECT_EQ(copy.createdAt(), read.createdAt());
    EXPECT_EQ(copy.updatedAt(), Instant::local(2024, 3, 6));

    EXPECT_EQ(focusWeeklyGoalSyncId(Instant::local(2024, 3, 4)), u"focus-week:2024-03-04"_s);
    // The day of the value's own zone, not the local one.
    EXPECT_EQ(focusWeeklyGoalSyncId(Instant::utc(2024, 3, 10, 23, 30)), u"focus-week:2024-03-10"_s);
}

TEST(FocusWeeklyPlan, EffectiveLimitIsTheLimitLessCarriedDebt)
{
    // 36000 less 40000 would be negative, so the result stops at 0. A negative debt is treated as
    // none: -500 leaves 36000 and doesn't raise the limit.
    EXPECT_EQ(plan(0, 36000, 40000, 0).effectiveLimitSeconds(), 0);
    EXPECT_EQ(plan(0, 36000, 6000, 0).effectiveLimitSeconds(), 30000);
    EXPECT_EQ(plan(0, 36000, -500, 0).effectiveLimitSeconds(), 36000);
    EXPECT_EQ(plan(0, 0, 0, 0).effectiveLimitSeconds(), 0);
    EXPECT_EQ(plan(0, 0, -9000, 0).effectiveLimitSeconds(), 0);
}

TEST(FocusWeeklyPlan, RecomputesOverUnderAndRepaidDebtForTheWeeksSeconds)
{
    struct Case {
        const char *name;
        FocusWeeklyPlan before;
        qint64 week, limitWeek;
        qint64 over, under, repaid, remaining;
    };
    // Surplus over the target pays back target debt, never more than is owed: 20000 against 18000
    // leaves 2000, which clears 1500 or cuts 5000 to 3000. Over and under are measured from the
    // effective limit, so 10000 less 3000 of debt makes 8000 seconds 1000 over. A limit of 0 means
    // no limit. In the last case 40000000 is first cut to 31536000, which is 31526000 over.
    const Case cases[] = {
        {"surplus repays the whole debt", plan(18000, 0, 0, 1500), 20000, 0, 0, 0, 1500, 0},
        {"surplus repays part of the debt", plan(18000, 0, 0, 5000), 20000, 0, 0, 0, 2000, 3000},
        {"no surplus below the target", plan(18000, 0, 0, 5000), 10000, 0, 0, 0, 0, 5000},
        {"over the limit", plan(0, 10000, 0, 0), 0, 12500, 2500, 0, 0, 0},
        {"under the limit", plan(0, 10000, 0, 0), 0, 4000, 0, 6000, 0, 0},
        {"debt lowers the limit", plan(0, 10000, 3000, 0), 0, 8000, 1000, 0, 0, 0},
        {"no limit ignores the limit scope", plan(0, 0, 0, 0), 0, 50000, 0, 0, 0, 0},
        {"seconds are limited first", plan(0, 10000, 0, 100), -50, 40000000, 31526000, 0, 0, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FocusWeeklyPlan after = c.before.withCurrentWeekSeconds(c.week, c.limitWeek);
        EXPECT_EQ(after.weekSeconds(), std::clamp<qint64>(c.week, 0, 31536000));
        EXPECT_EQ(after.limitWeekSeconds(), std::clamp<qint64>(c.limitWeek, 0, 31536000));
        EXPECT_EQ(after.overLimitSeconds(), c.over);
        EXPECT_EQ(after.underLimitSeconds(), c.under);
        EXPECT_EQ(after.repaidTargetDebtSeconds(), c.repaid);
        EXPECT_EQ(after.remainingTargetDebtSeconds(), c.remaining);
        // The carried debts stay as they were; only the repaid and remaining figures change. A
        // later call with newer totals thus starts from the same debt and doesn't repay it twice.
        EXPECT_EQ(after.carriedTargetDebtSeconds(), c.before.carriedTargetDebtSeconds());
        EXPECT_EQ(after.carriedLimitDebtSeconds(), c.before.carriedLimitDebtSeconds());
    }
    // Fields that the week's totals don't affect must survive the recalculation, including today's
    // seconds and the start of the limit range.
    const FocusWeeklyPlan stored({.goal = goalWith(100, 0), .todaySeconds = 77, .limitRangeStart = Instant::local(2024, 3, 5)});
    const FocusWeeklyPlan live = stored.withCurrentWeekSeconds(500, 0);
    EXPECT_EQ(live.todaySeconds(), 77);
    EXPECT_EQ(live.limitRangeStart(), Instant::local(2024, 3, 5));
    EXPECT_EQ(live.goal(), stored.goal());
}

TEST(TodayGoalProgress, RatioIsLimitedToOneAndZeroWithoutAGoal)
{
    // A goal of 0 gives 0.0 instead of a division by zero. Otherwise the ratio is bounded on both
    // sides: 1200 of 600 gives 1.0 and -10 gives 0.0. 150 of 600 is exactly 0.25 in binary, so
    // plain equality works.
    EXPECT_EQ((TodayGoalProgress{.dailyGoalSeconds = 0, .todaySeconds = 500}).ratio(), 0.0);
    EXPECT_EQ((TodayGoalProgress{.dailyGoalSeconds = 600, .todaySeconds = 1200}).ratio(), 1.0);
    EXPECT_EQ((TodayGoalProgress{.dailyGoalSeconds = 600, .todaySeconds = 150}).ratio(), 0.25);
    EXPECT_EQ((TodayGoalProgress{.dailyGoalSeconds = 600, .todaySeconds = -10}).ratio(), 0.0);
}
