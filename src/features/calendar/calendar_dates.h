#pragma once

#include "core/utils/instant.h"
#include "domain/models/calendar_event.h"
#include "domain/models/calendar_range.h"

#include <QString>
#include <map>
#include <vector>

namespace orvel {

enum class CalendarViewMode { day, week, month };

// The calendar's own texts: "Ocak" … "Aralık" by month number, "Pzt" … "Paz" by ISO weekday.
QString calendarMonthName(int month);
QString calendarWeekdayLabel(int weekday);

// The local midnight of the moment's calendar day.
Instant calendarDay(const Instant &moment);
// The local midnight `days` calendar days on (back when negative), whatever the clock changes
// between.
Instant calendarDaysLater(const Instant &day, int days);
bool sameCalendarDay(const Instant &a, const Instant &b);

// The days a mode shows around the selected day: the day, its Monday-to-Sunday week, or the
// six weeks from the Monday on or before the 1st of its month.
CalendarRange calendarVisibleRange(CalendarViewMode mode, const Instant &selected);
// "5 Ocak 2025", "6–12 Ocak 2025" / "29 Aralık – 4 Ocak 2026", "Ocak 2025".
QString calendarHeaderTitle(CalendarViewMode mode, const Instant &selected);
// "5 Ocak 2025".
QString calendarDayTitle(const Instant &day);
// The selected day one unit of the mode back (-1) or on (+1); a month step lands on the 1st.
Instant calendarMove(CalendarViewMode mode, const Instant &selected, int step);

// "YYYY-MM-DD" of the event's own date fields.
QString calendarDayKey(const Instant &date);
using CalendarDayEvents = std::map<QString, std::vector<CalendarEvent>>;
// The events by day, each day's in the order given.
CalendarDayEvents groupCalendarEvents(const std::vector<CalendarEvent> &events);
// A day's events, none when the map holds no entry for it.
const std::vector<CalendarEvent> &calendarEventsOn(const CalendarDayEvents &days, const Instant &day);

} // namespace orvel
