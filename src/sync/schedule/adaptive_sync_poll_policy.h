#pragma once

#include "core/utils/instant.h"
#include "domain/models/sync_outbox_diagnostics.h"
#include "sync/schedule/sync_interval_preference.h"

#include <chrono>
#include <optional>

namespace orvel {

// The timing rules of automatic sync: the backoff after failures, when the server is checked
// again, when queued local changes are ripe, and how long to sleep before the next local probe.
// Pure functions of their arguments.
class AdaptiveSyncPollPolicy {
public:
    using Duration = std::chrono::microseconds;

    // 10 s doubling per failure up to 300 s.
    static Duration failureRetryDelay(int consecutiveFailures);
    // The latest next remote check: 300 s plus the jitter after the last successful sync.
    static Instant heartbeatDueAt(int jitterSeconds, const Instant &lastSyncedAt);
    static Duration remotePollDelay(int idleStreak, bool changed, int jitterSeconds, SyncIntervalPreference preference);
    static Duration nextLocalProbeDelay(const SyncOutboxDiagnostics &diagnostics,
                                        const std::optional<Instant> &earliestRetryAt,
                                        const Instant &nextRemoteCheckAt, const Instant &now);
    static bool hasDueLocalWork(const SyncOutboxDiagnostics &diagnostics, const Instant &now);
    static Instant earlierDeadline(const Instant &a, const Instant &b);
};

} // namespace orvel
