#pragma once

#include "features/calendar/calendar_dates.h"

#include <QFont>
#include <optional>

namespace orvel {

// The type of the month grid, on the family of the interface font `base`.
struct CalendarMonthFonts {
    explicit CalendarMonthFonts(const QFont &base);
    QFont weekday; // medium label: 12 px, medium
    QFont number;  // large label: 14 px, medium
    QFont preview; // small label: 11 px, medium
};

inline constexpr int kMonthGridGap = 5;
inline constexpr double kMonthCardSpace = 8;  // inside the grid's card, on every side
inline constexpr double kMonthLabelGap = 8;   // under the weekday labels
inline constexpr double kMonthNumberGap = 2;  // under a cell's day number
inline constexpr double kMonthDotSize = 5;    // a preview's or a narrow cell's dot
inline constexpr int kNarrowMonthRowHeight = 74;

// The height `text` takes laid out at `width` (at least 1) in at most `maxLines` lines.
double calendarTextHeight(const QFont &font, const QString &text, double width, int maxLines = 0);

// One height for all six rows: enough for the busiest day of the range to show its first two
// titles and its "+N daha", and at least the sixth of the visible height the grid may fill.
double calendarMonthRowHeight(const CalendarMonthFonts &fonts, double width, bool narrow,
                              std::optional<double> viewportHeight, const CalendarDayEvents &days);

// How many of a day's events show as previews in a cell of `width` × `height`, leaving room
// for the "+N daha" of the rest.
int calendarVisiblePreviews(const CalendarMonthFonts &fonts, const std::vector<CalendarEvent> &events, double width,
                            double height);
// "+3 daha".
QString calendarMoreText(int count);

} // namespace orvel
