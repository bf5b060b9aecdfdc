/*
 * A goal is read from a database row and combined with the start of a period and a counted number
 * to give progress and a ratio, while a separate function works out the bounds of the week or
 * month around an instant. Manual progress is tied to the period start stored beside it, so it
 * drops out by itself once the period moves on.
 */
#include "domain/models/creator/creator_platform_goal_progress.h"

#include "core/utils/time_zone_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

SqlRow goalRow(const SqlValue &periodStart)
{
    // Two columns are odd on purpose: the period text is not a known one and reads as weekly, and
    // the target 4.9 is cut to 4, not rounded to 5.
    return SqlRow{{u"id"_s, qint64(3)},
                  {u"platform_id"_s, qint64(1)},
                  {u"name"_s, u"Video"_s},
                  {u"period"_s, u"yearly"_s},
                  {u"target_count"_s, 4.9},
                  {u"manual_progress"_s, qint64(3)},
                  {u"manual_progress_period_start"_s, periodStart},
                  {u"routine_id"_s, nullptr},
                  {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s},
                  {u"updated_at"_s, u"2024-01-02T00:00:00.000Z"_s}};
}

} // namespace

TEST(CreatorPlatformGoal, ReadsCountsTruncatedAndPeriodStartsLeniently)
{
    const CreatorPlatformGoal goal = CreatorPlatformGoal::fromDatabaseMap(goalRow(u"2024-03-04"_s));
    EXPECT_EQ(goal.period(), CreatorPlatformGoalPeriod::weekly);
    EXPECT_EQ(goal.targetCount(), 4);
    EXPECT_EQ(goal.manualProgressPeriodStart(), QDate(2024, 3, 4));
    EXPECT_EQ(goal.toDatabaseMap().value(u"manual_progress_period_start"_s), SqlValue(u"2024-03-04"_s));
    // NULL, empty text and text that isn't a date all give a goal without a period start; none of
    // them may make the read throw.
    for (const SqlValue &unreadable : {SqlValue(), SqlValue(u""_s), SqlValue(u"yakında"_s)}) {
        SCOPED_TRACE(unreadable.debugText().toStdString());
        EXPECT_FALSE(CreatorPlatformGoal::fromDatabaseMap(goalRow(unreadable)).manualProgressPeriodStart());
    }
}

TEST(CreatorPlatformGoalProgress, CountsManualProgressOnlyInItsOwnPeriod)
{
    const CreatorPlatformGoal goal = CreatorPlatformGoal::fromDatabaseMap(goalRow(u"2024-03-04"_s));
    // The stored start matches this period, so 3 manual plus 2 counted make 5. Against a target of
    // 4 that would be 1.25, but the ratio stops at 1.0.
    const CreatorPlatformGoalProgress current(goal, QDate(2024, 3, 4), 2);
    EXPECT_EQ(current.progress(), 5);
    EXPECT_EQ(current.ratio(), 1.0);
    // One week later the 3 manual ones no longer count: 2 of 4 gives 0.5.
    const CreatorPlatformGoalProgress later(goal, QDate(2024, 3, 11), 2);
    EXPECT_EQ(later.progress(), 2);
    EXPECT_EQ(later.ratio(), 0.5);
}

TEST(CreatorGoalPeriod, WeeksRunMondayToMondayAndMonthsFirstToFirst)
{
    struct Case {
        Instant now;
        CreatorPlatformGoalPeriod period;
        QDate start;
        QDate end;
    };
    // The end is the first day after the period. Sunday 10 March at 23:59 still belongs to the
    // week ending on the 11th, and one minute later the next week starts. The December case must
    // carry into the next year.
    const Case cases[] = {
        {Instant::local(2024, 3, 10, 23, 59), CreatorPlatformGoalPeriod::weekly, {2024, 3, 4}, {2024, 3, 11}},
        {Instant::local(2024, 3, 11, 0, 0), CreatorPlatformGoalPeriod::weekly, {2024, 3, 11}, {2024, 3, 18}},
        {Instant::local(2024, 12, 31, 12), CreatorPlatformGoalPeriod::monthly, {2024, 12, 1}, {2025, 1, 1}},
        // The week of the spring clock change in Berlin.
        {Instant::local(2024, 3, 31, 12), CreatorPlatformGoalPeriod::weekly, {2024, 3, 25}, {2024, 4, 1}},
        // A week whose clock change falls after its Monday (Berlin on Thursday 24 May 1945, Istanbul
        // on Saturday 20 April 1985): six 24-hour steps back from the Sunday end on the Sunday before.
        {perZone(Instant::local(1945, 5, 27, 12), Instant::local(1985, 4, 21, 12)), CreatorPlatformGoalPeriod::weekly,
         perZone(QDate(1945, 5, 21), QDate(1985, 4, 15)), perZone(QDate(1945, 5, 28), QDate(1985, 4, 22))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toIsoString().toStdString());
        const CreatorGoalPeriodBounds bounds = creatorGoalPeriodBounds(c.period, c.now);
        EXPECT_EQ(bounds.start, c.start);
        EXPECT_EQ(bounds.end, c.end);
    }
}
