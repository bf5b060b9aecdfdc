#pragma once

#include "core/utils/instant.h"

#include <chrono>
#include <optional>

namespace orvel {

// The rules and limits of the focus timer's elapsed-time arithmetic. Instants are
// compared as moments, whatever their zone.
class FocusTimerElapsedPolicy {
public:
    // The longest wall-clock gap counted as work (exactly one day still counts).
    static constexpr std::chrono::seconds maxCountedGap{86400};
    // The largest stored elapsed value accepted.
    static constexpr std::chrono::seconds maxStoredElapsed{31536000};
    // How far back an edited start may lie.
    static constexpr std::chrono::seconds maxEditableStartAge{31536000};

    // The last observation when `observed` lies before it, else `observed`.
    static Instant nonDecreasingObservation(const Instant &observed, const std::optional<Instant> &lastObserved);
    // The later of `observed` and start + elapsed (a negative elapsed counts as zero).
    static Instant canonicalEndedAt(std::chrono::microseconds elapsed, const Instant &observed, const Instant &start);
    // `elapsed` plus the gap from `from` to `to` when that lies within 0 .. one day, else
    // `elapsed` alone. Used after a freeze (reconcile) and after a restart (recover).
    static std::chrono::microseconds reconcileBackgroundElapsed(const Instant &from, std::chrono::microseconds elapsed,
                                                                const Instant &to);
    static std::chrono::microseconds recoverElapsed(const Instant &from, std::chrono::microseconds elapsed,
                                                    const Instant &to);
    // A stored elapsed number (none gives zero) truncated to whole seconds and clamped
    // to 0 .. maxStoredElapsed.
    static std::chrono::microseconds normalizeStoredElapsed(std::optional<double> stored);
    // now − newStart when the start moved to another moment, else `current`; not yet cut
    // to whole seconds.
    static std::chrono::microseconds elapsedAfterEdit(std::chrono::microseconds current, const Instant &oldStart,
                                                      const Instant &now, const Instant &newStart);
    // Whether `newStart` lies more than maxEditableStartAge before `now`.
    static bool exceedsEditableStartAge(const Instant &now, const Instant &newStart);

private:
    static std::chrono::microseconds _boundedWallClockGap(const Instant &from, const Instant &to);
};

} // namespace orvel
