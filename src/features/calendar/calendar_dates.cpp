/*
 * Works out which days the calendar shows, how they are titled and which events fall on them.
 * Moments are first reduced to local midnight by calendarDay, and steps are counted in calendar
 * days instead of hours, so a 23 or 25 hour day doesn't shift the result. Ranges, titles and moves
 * build on these two steps. Events are grouped under a text key per day and looked up with the
 * same key.
 */
#include "features/calendar/calendar_dates.h"

#include "providers/read_models/calendar_days.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr std::array<QStringView, 12> kMonthNames = {u"Ocak",    u"Şubat", u"Mart",  u"Nisan", u"Mayıs",  u"Haziran",
                                                     u"Temmuz", u"Ağustos", u"Eylül", u"Ekim",  u"Kasım", u"Aralık"};
constexpr std::array<QStringView, 7> kWeekdayLabels = {u"Pzt", u"Sal", u"Çar", u"Per", u"Cum", u"Cmt", u"Paz"};
constexpr int kMonthGridDays = 42;

// weekday() runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 1 - 3 = -2 days, a
// Sunday -6, and a Monday stays.
Instant mondayOf(const Instant &day) { return calendarDaysLater(day, 1 - day.weekday()); }

} // namespace

// A month outside 1 to 12 is pulled to the nearest end instead of reading past the table; weekdays
// are treated the same way.
QString calendarMonthName(int month) { return kMonthNames[std::size_t(std::clamp(month, 1, 12) - 1)].toString(); }
QString calendarWeekdayLabel(int weekday) { return kWeekdayLabels[std::size_t(std::clamp(weekday, 1, 7) - 1)].toString(); }

Instant calendarDay(const Instant &moment)
{
    const Instant local = moment.toLocal();
    return Instant::local(local.year(), local.month(), local.day());
}

Instant calendarDaysLater(const Instant &day, int days) { return addCalendarDays(calendarDay(day), days); }

bool sameCalendarDay(const Instant &a, const Instant &b) { return a.toLocal().date() == b.toLocal().date(); }

// The second value is the midnight after the last day shown, so a day view spans one day to the
// next.
CalendarRange calendarVisibleRange(CalendarViewMode mode, const Instant &selected)
{
    const Instant day = calendarDay(selected);
    switch (mode) {
    case CalendarViewMode::day:
        return {day, calendarDaysLater(day, 1)};
    case CalendarViewMode::week:
        return {mondayOf(day), calendarDaysLater(mondayOf(day), 7)};
    case CalendarViewMode::month:
        break;
    }
    // January 2025 begins on a Wednesday, so the grid starts on Monday 30 December 2024 and ends
    // at 10 February, 42 days later; the last day shown is 9 February.
    const Instant start = mondayOf(Instant::local(day.year(), day.month(), 1));
    return {start, calendarDaysLater(start, kMonthGridDays)};
}

QString calendarDayTitle(const Instant &day)
{
    const Instant local = day.toLocal();
    return u"%1 %2 %3"_s.arg(local.day()).arg(calendarMonthName(local.month())).arg(local.year());
}

QString calendarHeaderTitle(CalendarViewMode mode, const Instant &selected)
{
    const Instant day = calendarDay(selected);
    switch (mode) {
    case CalendarViewMode::day:
        return calendarDayTitle(day);
    case CalendarViewMode::month:
        return calendarMonthName(day.month()) + u' ' + QString::number(day.year());
    case CalendarViewMode::week:
        break;
    }
    const Instant first = mondayOf(day);
    const Instant last = calendarDaysLater(first, 6);
    // Within one month the name is written once. Otherwise both months appear, but the year only
    // once, taken from the last day.
    if (first.year() == last.year() && first.month() == last.month())
        return u"%1–%2 %3 %4"_s.arg(first.day()).arg(last.day()).arg(calendarMonthName(first.month())).arg(first.year());
    return u"%1 %2 – %3 %4 %5"_s.arg(first.day())
        .arg(calendarMonthName(first.month()))
        .arg(last.day())
        .arg(calendarMonthName(last.month()))
        .arg(last.year());
}

Instant calendarMove(CalendarViewMode mode, const Instant &selected, int step)
{
    const Instant day = calendarDay(selected);
    switch (mode) {
    case CalendarViewMode::day:
        return calendarDaysLater(day, step);
    case CalendarViewMode::week:
        return calendarDaysLater(day, 7 * step);
    case CalendarViewMode::month:
        break;
    }
    // Counting from the 1st keeps long months from mattering: 31 January plus one month gives 1
    // February. QDate carries the year over at December.
    const QDate first = QDate(day.year(), day.month(), 1).addMonths(step);
    return Instant::local(first.year(), first.month(), 1);
}

// Zero padding gives keys of equal length for four-digit years, so the map's text order is also
// date order.
QString calendarDayKey(const Instant &date)
{
    return u"%1-%2-%3"_s.arg(date.year(), 4, 10, QChar(u'0')).arg(date.month(), 2, 10, QChar(u'0')).arg(date.day(), 2, 10, QChar(u'0'));
}

CalendarDayEvents groupCalendarEvents(const std::vector<CalendarEvent> &events)
{
    CalendarDayEvents days;
    for (const CalendarEvent &event : events)
        days[calendarDayKey(event.date)].push_back(event);
    return days;
}

// Converts the day to local time, while grouping uses the event's date fields as they are; the two
// meet when those fields name the local day. The reference points into `days`, or to a shared
// empty vector, so it must not be kept once the map changes or goes away.
const std::vector<CalendarEvent> &calendarEventsOn(const CalendarDayEvents &days, const Instant &day)
{
    static const std::vector<CalendarEvent> none;
    const auto found = days.find(calendarDayKey(day.toLocal()));
    return found == days.end() ? none : found->second;
}

} // namespace orvel
