/*
 * Builds the Turkish texts of the today page from dates, seconds and goal figures. The functions
 * keep no state, and "today" is passed in, so a result depends only on the arguments.
 */
#include "features/today/today_texts.h"

#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString dayText(const QDate &day)
{
    // Day and month are padded to two digits: 5 March 2026 becomes "05.03.2026".
    return u"%1.%2.%3"_s.arg(day.day(), 2, 10, QChar(u'0')).arg(day.month(), 2, 10, QChar(u'0')).arg(day.year());
}

} // namespace

QString todayOverdueDetail(const QDate &day, const QDate &today)
{
    return u"%1 gün gecikti · %2"_s.arg(day.daysTo(today)).arg(dayText(day));
}

QString todayUpcomingDetail(const QDate &day, const QDate &today)
{
    const qint64 days = today.daysTo(day);
    const QString when = days == 0 ? u"Bugün"_s : days == 1 ? u"Yarın"_s : u"%1 gün kaldı"_s.arg(days);
    return when + u" · "_s + dayText(day);
}

QString todayRelativeScheduleLabel(const QDate &day, const QDate &today)
{
    // Past days give a negative count and so fall through to the written date.
    const qint64 days = today.daysTo(day);
    if (days == 0)
        return u"bugüne"_s;
    if (days == 1)
        return u"yarına"_s;
    return dayText(day) + u" tarihine"_s;
}

QDate todayTomorrow(const QDate &today) { return today.addDays(1); }

QString todayFormatDuration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    // Leftover seconds are dropped: 3900 s is 1 hour and 65 - 60 = 5 minutes, shown as "1 sa 05
    // dk".
    const qint64 minutes = seconds / 60 - 60 * hours;
    if (hours == 0)
        return u"%1 dk"_s.arg(minutes);
    return u"%1 sa %2 dk"_s.arg(hours).arg(minutes, 2, 10, QChar(u'0'));
}

std::optional<QString> todayGoalPercent(const TodayGoalProgress &progress)
{
    // Also keeps the division below away from a zero goal.
    if (progress.dailyGoalSeconds < 1)
        return std::nullopt;
    // 2700 s of an 1800 s goal give 150.
    const double percent = double(progress.todaySeconds) / double(progress.dailyGoalSeconds) * 100;
    return QString::number(roundHalfAwayFromZero(percent)) + u"%"_s;
}

QString todayGoalLine(const TodayGoalProgress &progress, qint64 weeklyTargetSeconds)
{
    return todayFormatDuration(progress.todaySeconds) + u" / "_s + todayFormatDuration(progress.dailyGoalSeconds) +
           u" · Haftalık "_s + todayFormatDuration(weeklyTargetSeconds) + u" ÷ 7"_s;
}

} // namespace orvel
