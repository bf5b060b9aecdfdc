/*
 * Combines a goal's manual progress with its routine completions for one period.
 */
#include "domain/models/creator/creator_platform_goal_progress.h"

#include <algorithm>

namespace orvel {

qint64 CreatorPlatformGoalProgress::effectiveManualProgress() const
{
    // An absent start day equals no valid day, so it gives 0.
    return _goal.manualProgressPeriodStart() == _periodStart ? _goal.manualProgress() : 0;
}

double CreatorPlatformGoalProgress::ratio() const
{
    if (_goal.targetCount() < 1)
        return 1.0;
    // 6 of 4 is 1.5 and becomes 1.0.
    return std::clamp(double(progress()) / double(_goal.targetCount()), 0.0, 1.0);
}

} // namespace orvel
