/*
 * Computes the waits of automatic sync from counts, times and a preference passed in, keeping no
 * state and reading no clock. The failure and idle delays double up to a limit. The local probe
 * delay and the test for due work share one rule for when pending rows are ripe, so a sleep that
 * ends at that moment finds the work due. Jitter is checked before it is used.
 */
#include "sync/schedule/adaptive_sync_poll_policy.h"

#include "core/errors/errors.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {

namespace {

using Duration = AdaptiveSyncPollPolicy::Duration;

// Each new change restarts this quiet time, so a burst of edits is sent together.
constexpr auto kQuietAfterNewest = 8s;
// Bounds how long a steady stream of edits can put off the oldest row.
constexpr auto kLongestPendingWait = 60s;
// The longest sleep while rows are pending, or while no retry or lease time is known.
constexpr auto kProbeCap = 2s;

void checkJitter(int jitterSeconds)
{
    if (jitterSeconds < 0 || jitterSeconds > 20)
        throw ArgumentError(u"0 ile 20 arasında olmalı."_s, u"jitterSeconds"_s, QString::number(jitterSeconds));
}

Duration until(const Instant &now, const Instant &at) { return Duration(now.microsecondsUntil(at)); }

// The earliest time a pending row becomes due: the newest change quiet for 8 s, or the oldest
// waiting 60 s, of those present.
std::optional<Instant> pendingDueAt(const SyncOutboxDiagnostics &d)
{
    // With the oldest change at 0 s and the newest at 58 s, the quiet rule gives 66 s and the
    // oldest rule 60 s, so the rows are due at 60 s.
    std::optional<Instant> due;
    if (d.newestPendingAt)
        due = d.newestPendingAt->addMicroseconds(Duration(kQuietAfterNewest).count());
    if (d.oldestPendingAt) {
        const Instant oldest = d.oldestPendingAt->addMicroseconds(Duration(kLongestPendingWait).count());
        due = due ? AdaptiveSyncPollPolicy::earlierDeadline(*due, oldest) : oldest;
    }
    return due;
}

// A candidate wait replaces the delay only when strictly smaller; a past time gives zero.
void takeSmaller(Duration &delay, const Instant &now, const std::optional<Instant> &at)
{
    if (!at)
        return;
    const Duration candidate = std::max(Duration::zero(), until(now, *at));
    if (candidate < delay)
        delay = candidate;
}

} // namespace

Duration AdaptiveSyncPollPolicy::failureRetryDelay(int consecutiveFailures)
{
    // Failures 1, 2 and 5 give 10, 20 and 160 s; the sixth gives 320, cut to 300. Clamping the
    // exponent keeps the shift small for any count, and zero or less counts as the first failure.
    const int k = std::clamp(consecutiveFailures - 1, 0, 5);
    return std::chrono::seconds(std::clamp(10 << k, 10, 300));
}

Instant AdaptiveSyncPollPolicy::heartbeatDueAt(int jitterSeconds, const Instant &lastSyncedAt)
{
    checkJitter(jitterSeconds);
    return lastSyncedAt.addSeconds(300 + jitterSeconds);
}

Duration AdaptiveSyncPollPolicy::remotePollDelay(int idleStreak, bool changed, int jitterSeconds,
                                                 SyncIntervalPreference preference)
{
    checkJitter(jitterSeconds);
    const SyncPollingProfile &profile = syncIntervalPreference::profile(preference);
    const std::chrono::seconds jitter(jitterSeconds);
    // A change ignores the idle streak and uses the profile's own interval.
    if (changed)
        return profile.afterChangeInterval + jitter;
    // With a base of 30 s and a maximum of 300 s, streaks 1, 2 and 5 give 30, 60 and 480 cut to
    // 300. Jitter is added after the clamp, so the wait may pass the maximum by up to 20 s.
    const int k = std::clamp(idleStreak - 1, 0, 4);
    const qint64 base = profile.idleBaseInterval.count();
    const qint64 max = profile.idleMaxInterval.count();
    return std::chrono::seconds(std::clamp(base << k, base, max)) + jitter;
}

// Returns how long to sleep before looking at the outbox again, never longer than the time left
// until the next remote check, and zero once that check is due.
Duration AdaptiveSyncPollPolicy::nextLocalProbeDelay(const SyncOutboxDiagnostics &d,
                                                     const std::optional<Instant> &earliestRetryAt,
                                                     const Instant &nextRemoteCheckAt, const Instant &now)
{
    const Duration remaining = until(now, nextRemoteCheckAt);
    if (remaining <= Duration::zero())
        return Duration::zero();
    // With nothing pending, the next event is a known retry or lease end, so the sleep may run
    // past the 2 s cap. A retry in 45 s with the remote check in 200 s gives 45 s.
    if (d.pendingCount == 0 && (earliestRetryAt || d.earliestLeaseUntil)) {
        const Instant earliest = earliestRetryAt && d.earliestLeaseUntil
                                     ? earlierDeadline(*earliestRetryAt, *d.earliestLeaseUntil)
                                     : (earliestRetryAt ? *earliestRetryAt : *d.earliestLeaseUntil);
        const Duration wait = until(now, earliest);
        return wait <= Duration::zero() ? Duration::zero() : std::min(wait, remaining);
    }
    // Otherwise the cap is the starting point and the times below can only shorten it. If the
    // newest change is 7.5 s old, the quiet rule leaves 0.5 s.
    Duration delay = std::min<Duration>(remaining, kProbeCap);
    if (d.pendingCount > 0)
        takeSmaller(delay, now, pendingDueAt(d));
    takeSmaller(delay, now, earliestRetryAt);
    takeSmaller(delay, now, d.earliestLeaseUntil);
    return delay;
}

bool AdaptiveSyncPollPolicy::hasDueLocalWork(const SyncOutboxDiagnostics &d, const Instant &now)
{
    // Pending rows with a missing time count as due at once. Past that test both times exist, so
    // pendingDueAt has a value to dereference. The due moment itself counts as due.
    if (d.pendingCount > 0) {
        if (!d.oldestPendingAt || !d.newestPendingAt)
            return true;
        if (!now.isBefore(*pendingDueAt(d)))
            return true;
    }
    // A row in flight becomes work again once the earliest lease has ended or if no lease time is
    // known.
    if (d.inFlightCount > 0 && (!d.earliestLeaseUntil || !d.earliestLeaseUntil->isAfter(now)))
        return true;
    if (d.failedCount == 0)
        return false;
    // Failed rows are due when their retry time has come, or when none is recorded.
    return !d.nextRetryAt || !d.nextRetryAt->isAfter(now);
}

Instant AdaptiveSyncPollPolicy::earlierDeadline(const Instant &a, const Instant &b) { return a.isBefore(b) ? a : b; }

} // namespace orvel
