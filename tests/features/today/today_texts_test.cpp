/*
 * Pins the Turkish texts for due days and for the daily goal by passing fixed dates and second
 * counts to the text functions. The current day is an argument, so no expectation depends on the
 * clock.
 */
#include "domain/services/today_goal_progress_builder.h"
#include "features/today/today_texts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace today_texts_test {

TEST(TodayTexts, DayDifferencesCountCalendarDays)
{
    const QDate today(2026, 12, 14);
    EXPECT_EQ(todayOverdueDetail(QDate(2026, 12, 10), today), u"4 gün gecikti · 10.12.2026"_s);
    EXPECT_EQ(todayUpcomingDetail(today, today), u"Bugün · 14.12.2026"_s);
    EXPECT_EQ(todayUpcomingDetail(QDate(2026, 12, 15), today), u"Yarın · 15.12.2026"_s);
    // 17 minus 14 gives the 3; differences of 0 and 1 get a word instead of a count.
    EXPECT_EQ(todayUpcomingDetail(QDate(2026, 12, 17), today), u"3 gün kaldı · 17.12.2026"_s);
    EXPECT_EQ(todayRelativeScheduleLabel(today, today), u"bugüne"_s);
    EXPECT_EQ(todayRelativeScheduleLabel(QDate(2026, 12, 15), today), u"yarına"_s);
    EXPECT_EQ(todayRelativeScheduleLabel(QDate(2027, 1, 2), today), u"02.01.2027 tarihine"_s);

    // Across the clock changes of both directions the next day is the next calendar day and a
    // week ago is seven days, whatever the zone the tests run under.
    EXPECT_EQ(todayTomorrow(QDate(2026, 3, 28)), QDate(2026, 3, 29));
    EXPECT_EQ(todayTomorrow(QDate(2026, 10, 24)), QDate(2026, 10, 25));
    EXPECT_EQ(todayOverdueDetail(QDate(2026, 3, 25), QDate(2026, 4, 1)), u"7 gün gecikti · 25.03.2026"_s);
    EXPECT_EQ(todayUpcomingDetail(QDate(2026, 10, 26), QDate(2026, 10, 25)), u"Yarın · 26.10.2026"_s);
}

TEST(TodayTexts, TheGoalCard)
{
    // Started minutes are dropped, so 59 seconds give 0, and 3900 seconds are one hour and five
    // minutes, padded to 05.
    const struct {
        qint64 seconds;
        const char *text;
    } durations[] = {{59, "0 dk"}, {3900, "1 sa 05 dk"}, {36000, "10 sa 00 dk"}, {2700, "45 dk"}};
    for (const auto &d : durations)
        EXPECT_EQ(todayFormatDuration(d.seconds), QString::fromUtf8(d.text)) << d.seconds;

    // 12600 seconds a week are 1800 a day, and 2700 of 1800 is 150%.
    const TodayGoalProgress over = buildTodayGoalProgress(45 * 60, 12600);
    EXPECT_EQ(todayGoalPercent(over), u"150%"_s) << "not capped";
    EXPECT_EQ(todayGoalLine(over, 12600), u"45 dk / 30 dk · Haftalık 3 sa 30 dk ÷ 7"_s);
    // A weekly goal of 0 leaves nothing to divide by, so there is no percentage.
    EXPECT_EQ(todayGoalPercent(buildTodayGoalProgress(600, 0)), std::nullopt);
}

} // namespace today_texts_test
} // namespace orvel
