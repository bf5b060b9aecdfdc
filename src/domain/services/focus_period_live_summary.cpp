/*
 * Adds a running session to stored focus totals and leaves both inputs unchanged. The session's
 * elapsed time is treated as one unbroken stretch ending at now, which is then cut at the start of
 * today, of the week and of the month. All figures share one reading of now, so seconds, day
 * counts and averages describe the same moment. Each average divides by a day count that already
 * includes the days the session adds.
 */
#include "domain/services/focus_period_live_summary.h"

#include "core/utils/date_key.h"
#include "domain/services/live_session.h"

#include <algorithm>

namespace orvel {

qint64 detail::liveSecondsInRange(const FocusTimerSnapshot &state, const Instant &rangeStart, const Instant &now)
{
    if (!state.isRunning() || state.elapsed().count() <= 0)
        return 0;
    // Pauses make the elapsed time shorter than the time since the start, so the stretch is laid
    // back from now: started 09:00, now 12:00 and one hour elapsed gives 11:00. Taking the later
    // instant keeps it from reaching back before the session began.
    const Instant liveStart = later(now.addMicroseconds(-state.elapsed().count()), *state.startedAt());
    const Instant &from = later(liveStart, rangeStart);
    if (!now.isAfter(from))
        return 0;
    return std::clamp<qint64>(from.secondsUntil(now), 0, state.elapsedSeconds());
}

FocusPeriodSummary focusPeriodSummaryWithLiveTimer(const FocusTimeSnapshot &snapshot, const FocusTimerSnapshot &state,
                                                   bool includeCreatorTime, std::optional<Instant> currentTime)
{
    const Instant now = currentTime ? currentTime->toLocal() : Instant::now();
    const QDate day = now.date();
    const Instant today = localMidnight(day);
    const Instant weekStart = FocusTimeSnapshot::weekStart(now);
    const Instant monthStart = localMidnight(QDate(day.year(), day.month(), 1));

    const bool counts = includeCreatorTime || !state.targetType() || !isCreatorTarget(*state.targetType());
    const auto liveSince = [&](const Instant &rangeStart) {
        return counts ? detail::liveSecondsInRange(state, rangeStart, now) : 0;
    };

    // Stays at now when nothing live counts; the day loop then measures a part of zero seconds and
    // adds no day.
    Instant liveSpanStart = now;
    if (state.isRunning() && counts && state.elapsed().count() > 0)
        liveSpanStart = later(*state.startedAt(), now.addMicroseconds(-state.elapsed().count()));

    // Calendar days the session touches for at least a second that the snapshot does
    // not count as active yet; days are walked by date, so 23- and 25-hour days are whole.
    const auto additionalDays = [&](const std::optional<Instant> &since) {
        const Instant countingStart = since && since->isAfter(liveSpanStart) ? *since : liveSpanStart;
        qint64 days = 0;
        for (QDate date = countingStart.toLocal().date(); localMidnight(date).isBefore(now); date = date.addDays(1)) {
            const Instant dayStart = localMidnight(date);
            const Instant dayEnd = localMidnight(date.addDays(1));
            const Instant &partStart = later(dayStart, countingStart);
            const Instant &partEnd = earlier(dayEnd, now);
            // A session from 23:30 to 00:15 adds two days, less those whose key is already stored,
            // so no day enters an average's divisor twice.
            if (partStart.secondsUntil(partEnd) >= 1 && !snapshot.activeDayKeys().contains(dateKey(date)))
                ++days;
        }
        return days;
    };

    const qint64 allTimeDays = snapshot.activeDays() + additionalDays(std::nullopt);
    const qint64 weekDays = snapshot.weekActiveDays() + additionalDays(weekStart);
    const qint64 monthDays = snapshot.monthActiveDays() + additionalDays(monthStart);
    // The span's own start serves as the range start, so the all-time total takes the session
    // uncut.
    const qint64 allTimeSeconds = snapshot.allTimeSeconds() + (counts ? detail::liveSecondsInRange(state, liveSpanStart, now) : 0);

    FocusPeriodSummary summary;
    summary.todaySeconds = snapshot.todaySeconds() + liveSince(today);
    summary.weekSeconds = snapshot.weekSeconds() + liveSince(weekStart);
    summary.monthSeconds = snapshot.monthSeconds() + liveSince(monthStart);
    summary.averageDailySeconds = allTimeDays > 0 ? allTimeSeconds / allTimeDays : 0;
    summary.weekAverageDailySeconds = weekDays > 0 ? summary.weekSeconds / weekDays : 0;
    summary.monthAverageDailySeconds = monthDays > 0 ? summary.monthSeconds / monthDays : 0;
    return summary;
}

} // namespace orvel
