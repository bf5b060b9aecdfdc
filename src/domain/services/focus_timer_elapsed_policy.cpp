/*
 * Holds the timer's elapsed-time arithmetic as functions without state: callers pass in the
 * instants and the elapsed value and store the result themselves. Background and restart recovery
 * share one bounded gap rule, so both treat clock jumps alike.
 */
#include "domain/services/focus_timer_elapsed_policy.h"

#include <algorithm>
#include <cmath>

namespace orvel {

using std::chrono::microseconds;

Instant FocusTimerElapsedPolicy::nonDecreasingObservation(const Instant &observed,
                                                          const std::optional<Instant> &lastObserved)
{
    return lastObserved && observed.isBefore(*lastObserved) ? *lastObserved : observed;
}

Instant FocusTimerElapsedPolicy::canonicalEndedAt(microseconds elapsed, const Instant &observed, const Instant &start)
{
    const Instant end = start.addMicroseconds(std::max<qint64>(elapsed.count(), 0));
    return observed.isAfter(end) ? observed : end;
}

microseconds FocusTimerElapsedPolicy::_boundedWallClockGap(const Instant &from, const Instant &to)
{
    const microseconds gap(from.microsecondsUntil(to));
    // An out-of-range gap is dropped whole, not cut to the limit: 25 hours adds nothing, while 24
    // hours adds all 24. A clock set back adds nothing either.
    return gap.count() < 0 || gap > maxCountedGap ? microseconds(0) : gap;
}

microseconds FocusTimerElapsedPolicy::reconcileBackgroundElapsed(const Instant &from, microseconds elapsed,
                                                                 const Instant &to)
{
    return elapsed + _boundedWallClockGap(from, to);
}

microseconds FocusTimerElapsedPolicy::recoverElapsed(const Instant &from, microseconds elapsed, const Instant &to)
{
    return reconcileBackgroundElapsed(from, elapsed, to);
}

microseconds FocusTimerElapsedPolicy::normalizeStoredElapsed(std::optional<double> stored)
{
    // NaN and infinity must go before the clamp, since NaN would pass through it and has no valid
    // integer conversion.
    if (!stored || !std::isfinite(*stored))
        return microseconds(0);
    const double seconds = std::clamp(std::trunc(*stored), 0.0, double(maxStoredElapsed.count()));
    return std::chrono::seconds(qint64(seconds));
}

microseconds FocusTimerElapsedPolicy::elapsedAfterEdit(microseconds current, const Instant &oldStart,
                                                       const Instant &now, const Instant &newStart)
{
    // Recomputing for an unmoved start would turn paused time into elapsed time.
    if (newStart.isAtSameMomentAs(oldStart))
        return current;
    return microseconds(newStart.microsecondsUntil(now));
}

bool FocusTimerElapsedPolicy::exceedsEditableStartAge(const Instant &now, const Instant &newStart)
{
    return microseconds(newStart.microsecondsUntil(now)) > maxEditableStartAge;
}

} // namespace orvel
