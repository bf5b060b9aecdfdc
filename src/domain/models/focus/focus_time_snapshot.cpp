/*
 * Converts `now` to local time first, so the local calendar decides the week.
 */
#include "domain/models/focus/focus_time_snapshot.h"

#include "core/utils/date_key.h"

namespace orvel {

Instant FocusTimeSnapshot::weekStart(const Instant &now)
{
    return localMidnight(weekStartOf(now.toLocal().date()));
}

} // namespace orvel
