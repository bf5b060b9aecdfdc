#pragma once

#include "domain/models/creator/creator_platform_goal.h"

#include <QDate>

namespace orvel {

// A platform goal in its current period.
class CreatorPlatformGoalProgress {
public:
    CreatorPlatformGoalProgress(CreatorPlatformGoal goal, QDate periodStart, qint64 routineCompletionCount)
        : _goal(std::move(goal)), _periodStart(periodStart), _routineCompletionCount(routineCompletionCount)
    {
    }

    // The goal's manual progress when it belongs to this period, else 0.
    qint64 effectiveManualProgress() const;
    qint64 progress() const { return effectiveManualProgress() + _routineCompletionCount; }
    // Progress over the target, within 0..1; 1 for a target below 1.
    double ratio() const;

    const CreatorPlatformGoal &goal() const { return _goal; }
    const QDate &periodStart() const { return _periodStart; }
    qint64 routineCompletionCount() const { return _routineCompletionCount; }

private:
    CreatorPlatformGoal _goal;
    QDate _periodStart;
    qint64 _routineCompletionCount;
};

} // namespace orvel
