/*
 * Clamps both inputs first, so negative seconds become 0, then derives the daily goal.
 */
#include "domain/services/today_goal_progress_builder.h"

#include "core/utils/text.h"

#include <algorithm>

namespace orvel {

TodayGoalProgress buildTodayGoalProgress(qint64 todaySeconds, qint64 weeklyTargetSeconds)
{
    constexpr qint64 oneYear = 31536000;
    const qint64 weekly = std::clamp<qint64>(weeklyTargetSeconds, 0, oneYear);
    const qint64 today = std::clamp<qint64>(todaySeconds, 0, oneYear);
    // A weekly target of 36000 s gives 5142.86, which rounds to 5143.
    const qint64 daily = weekly == 0 ? 0 : roundHalfAwayFromZero(double(weekly) / 7.0);
    return TodayGoalProgress{.dailyGoalSeconds = daily, .todaySeconds = today};
}

} // namespace orvel
