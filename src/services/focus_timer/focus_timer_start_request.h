#pragma once

#include "domain/models/creator_platform_attribution.h"
#include "domain/models/timer_target_type.h"
#include "services/focus_timer/focus_timer.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// What a start operation hands the shared start: the target and the values taken at start.
struct FocusTimerController::StartRequest {
    qint64 targetId = 0;
    QString title{};
    TimerTargetType kind = TimerTargetType::task;
    std::optional<qint64> creatorIdeaId{};
    std::optional<qint64> categoryIdAtStart{};
    std::optional<qint64> platformIdAtStart{};
    std::optional<QString> creatorIdeaTitleSnapshot{};
    std::vector<CreatorPlatformAttribution> creatorPlatformAttributions{};
};

// A retargeted session's start-time values, derived afresh from the new target.
struct FocusTimerController::EditableSnapshot {
    TimerTargetType kind = TimerTargetType::task;
    std::optional<qint64> creatorIdeaId{};
    std::optional<qint64> categoryIdAtStart{};
    std::optional<qint64> platformIdAtStart{};
    std::optional<QString> creatorIdeaTitleSnapshot{};
    std::vector<CreatorPlatformAttribution> creatorPlatformAttributions{};
};

// The stored text of a target kind ("task", "creator_idea", ...).
QString timerTargetTypeText(TimerTargetType kind);

} // namespace orvel
