#pragma once

#include "core/utils/instant.h"

namespace orvel {

// The same wall time `days` calendar days later (earlier when negative), in the value's own
// zone. Windows of days are counted this way, so a clock change inside them moves no edge
// off its day.
inline Instant addCalendarDays(const Instant &instant, int days)
{
    const Instant::Fields wall = instant.fields();
    const QDate day = instant.date().addDays(days);
    const int millisecond = wall.microsecond / 1000;
    const int microsecond = wall.microsecond % 1000;
    return instant.isUtc() ? Instant::utc(day.year(), day.month(), day.day(), wall.hour, wall.minute, wall.second,
                                          millisecond, microsecond)
                           : Instant::local(day.year(), day.month(), day.day(), wall.hour, wall.minute, wall.second,
                                            millisecond, microsecond);
}

} // namespace orvel
