#pragma once

#include "domain/models/timer_target_type.h"
#include "services/focus_timer/focus_timer_controller.h"
#include "services/focus_timer/focus_timer_start_values.h"

#include <QString>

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

} // namespace orvel
