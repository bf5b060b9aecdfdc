#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <chrono>
#include <optional>

namespace orvel {

// A stored session that could not be restored, as the timer reports it.
struct FocusTimerRecoveryState {
    QString message{};
    QString targetTitleSnapshot{};
    std::chrono::seconds elapsed{0};
    std::optional<Instant> startedAt{};

    bool operator==(const FocusTimerRecoveryState &other) const = default;
};

} // namespace orvel
