#pragma once

#include "core/utils/instant.h"

#include <optional>

namespace orvel {

// The outbox's counts and due times, from which the scheduler picks its next run and the
// account screens show pending and failed changes. The empty value is the initial state.
struct SyncOutboxDiagnostics {
    qint64 pendingCount = 0;
    qint64 failedCount = 0;
    qint64 inFlightCount = 0;
    qint64 deadLetterCount = 0;
    // Rows kept local only and rows of a type that is no entity type at all.
    qint64 blockedCount = 0;
    std::optional<Instant> oldestPendingAt{};
    std::optional<Instant> newestPendingAt{};
    std::optional<Instant> earliestLeaseUntil{};
    std::optional<Instant> nextRetryAt{};
    std::optional<Instant> cooldownUntil{};

    bool operator==(const SyncOutboxDiagnostics &other) const = default;
};

} // namespace orvel
