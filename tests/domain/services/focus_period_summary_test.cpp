/*
 * Checks the today, week and month totals and daily averages when a running timer is added to a
 * stored snapshot. The timer's time is split by calendar period, and the days it touches raise the
 * divisor of an average unless they were already counted. Several cases cross midnight, a week
 * border or a clock change, where counting in blocks of 24 hours would go wrong.
 */
#include "domain/services/focus_period_live_summary.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;
using std::chrono::minutes;

namespace {

// Totals and day counts divide evenly, 40000 / 10, 3000 / 2 and 9000 / 4, so the averages without
// a timer are easy to check. The day keys name the days already counted as active.
FocusTimeSnapshot stored(std::set<QString> activeDays = {})
{
    return FocusTimeSnapshot({.todaySeconds = 600,
                              .weekSeconds = 3000,
                              .monthSeconds = 9000,
                              .allTimeSeconds = 40000,
                              .activeDays = 10,
                              .weekActiveDays = 2,
                              .monthActiveDays = 4,
                              .activeDayKeys = std::move(activeDays)});
}

// Fixes the target id at 1, since these cases differ only in target type, start and elapsed time.
FocusTimerState startedAt(TimerTargetType type, Instant start, std::chrono::microseconds elapsed)
{
    return timerOn(type, 1, elapsed, {.startedAt = start});
}

} // namespace

TEST(FocusTimeSnapshot, WeekStartsAtMondayMidnightOnTheCalendar)
{
    struct Case {
        Instant now;
        Instant expected;
    };
    // Covers the middle of a week, one second into a Monday and the last minute of a Sunday, which
    // must go back six days. The UTC row is 00:30 on Monday in Berlin, so the week has to be taken
    // from local time.
    const Case cases[] = {
        {Instant::local(2024, 3, 6, 15), Instant::local(2024, 3, 4)},
        {Instant::local(2024, 3, 4, 0, 0, 1), Instant::local(2024, 3, 4)},
        {Instant::local(2024, 3, 10, 23, 59), Instant::local(2024, 3, 4)},
        {Instant::local(2025, 3, 30, 12), Instant::local(2025, 3, 24)}, // a Sunday that loses an hour
        {Instant::local(2025, 10, 30, 9), Instant::local(2025, 10, 27)},
        {Instant::utc(2024, 3, 10, 23, 30), Instant::local(2024, 3, 11)}, // already Monday in Berlin
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toIsoString().toStdString());
        EXPECT_EQ(FocusTimeSnapshot::weekStart(c.now), c.expected);
    }
}

TEST(FocusPeriodSummary, WithoutATimerRepeatsTheSnapshot)
{
    const FocusPeriodSummary summary =
        focusPeriodSummaryWithLiveTimer(stored(), FocusTimerState(), true, Instant::local(2024, 3, 6, 12));
    EXPECT_EQ(summary, (FocusPeriodSummary{.todaySeconds = 600,
                                           .weekSeconds = 3000,
                                           .monthSeconds = 9000,
                                           .averageDailySeconds = 4000,
                                           .weekAverageDailySeconds = 1500,
                                           .monthAverageDailySeconds = 2250}));
    // An empty snapshot has no active days, so the averages must come out as 0 and not divide by
    // zero.
    EXPECT_EQ(focusPeriodSummaryWithLiveTimer(FocusTimeSnapshot(), FocusTimerState(), true, Instant::local(2024, 3, 6)),
              FocusPeriodSummary());
}

TEST(FocusPeriodSummary, CountsASessionAcrossMidnightOnBothDays)
{
    // Started Sunday 23:30, 45 minutes at Monday 00:15: a new week and a new day.
    const Instant now = Instant::local(2024, 3, 4, 0, 15);
    const FocusTimerState timer = startedAt(TimerTargetType::task, Instant::local(2024, 3, 3, 23, 30), minutes(45));
    const FocusPeriodSummary summary = focusPeriodSummaryWithLiveTimer(stored(), timer, false, now);
    // Only the 15 minutes after midnight, 900 s, belong to today and to the new week. The month
    // holds both days and gets all 2700 s.
    EXPECT_EQ(summary.todaySeconds, 600 + 900);
    EXPECT_EQ(summary.weekSeconds, 3000 + 900);
    EXPECT_EQ(summary.monthSeconds, 9000 + 2700);
    // Neither day is in the stored keys, so both are added: 10 + 2 = 12. The week gains only
    // Monday, 2 + 1 = 3, and the month both, 4 + 2 = 6.
    EXPECT_EQ(summary.averageDailySeconds, (40000 + 2700) / 12);
    EXPECT_EQ(summary.weekAverageDailySeconds, (3000 + 900) / 3);
    EXPECT_EQ(summary.monthAverageDailySeconds, (9000 + 2700) / 6);

    // With Sunday already among the active days, only Monday is new and the divisor falls to 11.
    const FocusPeriodSummary known =
        focusPeriodSummaryWithLiveTimer(stored({u"2024-03-03"_s}), timer, false, now);
    EXPECT_EQ(known.averageDailySeconds, (40000 + 2700) / 11);
}

TEST(FocusPeriodSummary, WalksCalendarDaysAcrossAClockChange)
{
    // Saturday 23:30 to Monday 00:30 over 30 March 2025 (a 23-hour Sunday in Berlin): three
    // calendar days in every zone, however long the Sunday is.
    const Instant start = Instant::local(2025, 3, 29, 23, 30);
    const Instant now = Instant::local(2025, 3, 31, 0, 30);
    // Taken from the instants themselves, so the expected total fits any time zone: 24 hours in
    // Berlin, 25 where the clock does not change.
    const qint64 total = (now.microsecondsSinceEpoch() - start.microsecondsSinceEpoch()) / 1'000'000;
    const FocusTimerState timer = startedAt(TimerTargetType::category, start, std::chrono::seconds(total));
    const FocusPeriodSummary summary = focusPeriodSummaryWithLiveTimer(FocusTimeSnapshot(), timer, true, now);
    EXPECT_EQ(summary.todaySeconds, 1800);
    // The week began at Monday midnight, 30 minutes ago, so week and today agree while the month
    // holds the whole session.
    EXPECT_EQ(summary.weekSeconds, 1800);
    EXPECT_EQ(summary.monthSeconds, total);
    EXPECT_EQ(summary.averageDailySeconds, total / 3);
    EXPECT_EQ(summary.monthAverageDailySeconds, total / 3);
    EXPECT_EQ(summary.weekAverageDailySeconds, 1800);
}

TEST(FocusPeriodSummary, LeavesCreatorTimeOutWhenExcluded)
{
    const Instant now = Instant::local(2024, 3, 6, 12);
    const FocusTimerState creator = startedAt(TimerTargetType::creatorIdea, Instant::local(2024, 3, 6, 11), minutes(60));
    // An excluded creator timer must leave everything as if no timer ran, averages included.
    EXPECT_EQ(focusPeriodSummaryWithLiveTimer(stored(), creator, false, now),
              focusPeriodSummaryWithLiveTimer(stored(), FocusTimerState(), false, now));
    EXPECT_EQ(focusPeriodSummaryWithLiveTimer(stored(), creator, true, now).todaySeconds, 600 + 3600);
}

TEST(FocusPeriodSummary, LiveSecondsNeverExceedTheMeasuredTime)
{
    // Paused for a while: 10 minutes measured over an hour of wall time.
    const Instant now = Instant::local(2024, 3, 6, 12);
    const FocusTimerState paused = startedAt(TimerTargetType::task, Instant::local(2024, 3, 6, 11), minutes(10));
    // The range holds the full hour, but only 600 s were measured, so that is the limit.
    EXPECT_EQ(detail::liveSecondsInRange(paused, Instant::local(2024, 3, 6), now), 600);
    // Here the range is the smaller side: 11:55 to 12:00 is 300 s, below the 600 measured.
    EXPECT_EQ(detail::liveSecondsInRange(paused, Instant::local(2024, 3, 6, 11, 55), now), 300);
    EXPECT_EQ(detail::liveSecondsInRange(paused, now, now), 0);
    EXPECT_EQ(detail::liveSecondsInRange(FocusTimerState(), Instant::local(2024, 3, 6), now), 0);
}
