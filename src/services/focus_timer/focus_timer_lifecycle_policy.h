#pragma once

#include "core/platform/app_lifecycle.h"

namespace orvel {

enum class FocusTimerLifecycleAction { none, pauseAndCheckpoint, resumeAndCheckpoint };

// What a lifecycle change means for the focus timer: leaving the application freezes the
// timer and checkpoints it; coming back while a session runs (or is starting) reconciles and
// checkpoints; everything else changes nothing.
struct FocusTimerLifecyclePolicy {
    static FocusTimerLifecycleAction actionFor(AppLifecycleState state, bool timerRunning, bool startInProgress)
    {
        if (state == AppLifecycleState::detached)
            return FocusTimerLifecycleAction::pauseAndCheckpoint;
        if (state == AppLifecycleState::resumed && (timerRunning || startInProgress))
            return FocusTimerLifecycleAction::resumeAndCheckpoint;
        return FocusTimerLifecycleAction::none;
    }
};

} // namespace orvel
