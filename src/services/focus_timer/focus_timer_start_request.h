#pragma once

#include "core/utils/instant.h"
#include "domain/models/focus/focus_timer_start_values.h"
#include "domain/models/focus/focus_timer_state.h"
#include "domain/models/timer_target_type.h"
#include "services/focus_timer/focus_timer_controller.h"

#include <QString>
#include <chrono>

namespace orvel {

// What a start operation hands the shared start.
struct FocusTimerController::StartRequest {
    qint64 targetId = 0;
    QString title{};
    TimerTargetType kind = TimerTargetType::task;
    FocusTimerStartValues values{};
};

// A retargeted session's values, derived afresh from the new target.
struct FocusTimerController::EditableSnapshot {
    TimerTargetType kind = TimerTargetType::task;
    FocusTimerStartValues values{};
};

// The state of a session running on that target since `startedAt` (local).
FocusTimerState runningFocusTimerState(TimerTargetType kind, qint64 targetId, const QString &title,
                                       const FocusTimerStartValues &values, const Instant &startedAt,
                                       std::chrono::microseconds elapsed);

} // namespace orvel
