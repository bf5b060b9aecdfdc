#pragma once

#include "domain/models/today_goal_progress.h"

namespace orvel {

// Today's share of the weekly focus target: a seventh of it, rounded to the second;
// both figures limited to 0 .. one year.
TodayGoalProgress buildTodayGoalProgress(qint64 todaySeconds, qint64 weeklyTargetSeconds);

} // namespace orvel
