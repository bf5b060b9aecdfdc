#pragma once

#include "domain/services/overtime_signal.h"

#include <QtGlobal>

namespace orvel {

// What the workspace shows beside one idea.
struct CreatorIdeaStats {
    qint64 platformCount = 0;
    qint64 deviceCount = 0;
    double completedTodos = 0.0;
    qint64 todoCount = 0;
    qint64 trackedSeconds = 0;
    OvertimeSignal overtime{};
};

// Tracked time of one platform: creator time and time on the planner's tasks of it.
struct CreatorPlatformStats {
    qint64 trackedSeconds = 0;
    qint64 taskSeconds = 0;
};

} // namespace orvel
