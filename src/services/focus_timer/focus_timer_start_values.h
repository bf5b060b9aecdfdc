#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator_platform_attribution.h"
#include "domain/models/focus/focus_timer_state.h"
#include "domain/models/timer_target_type.h"

#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace orvel {

// What a session takes from its target when it starts or is retargeted.
struct FocusTimerStartValues {
    std::optional<qint64> creatorIdeaId{};
    std::optional<qint64> categoryIdAtStart{};
    std::optional<qint64> platformIdAtStart{};
    std::optional<QString> creatorIdeaTitleSnapshot{};
    std::vector<CreatorPlatformAttribution> creatorPlatformAttributions{};
};

// The state of a session running on that target since `startedAt` (local).
FocusTimerState runningFocusTimerState(TimerTargetType kind, qint64 targetId, const QString &title,
                                       const FocusTimerStartValues &values, const Instant &startedAt,
                                       std::chrono::microseconds elapsed);

} // namespace orvel
