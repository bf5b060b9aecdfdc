#pragma once

#include <QtGlobal>
#include <algorithm>

namespace orvel {

// Today's share of the weekly target and what was tracked toward it today.
struct TodayGoalProgress {
    qint64 dailyGoalSeconds = 0;
    qint64 todaySeconds = 0;

    // Within 0..1; 0 without a daily goal.
    double ratio() const
    {
        if (dailyGoalSeconds < 1)
            return 0.0;
        return std::clamp(double(todaySeconds) / double(dailyGoalSeconds), 0.0, 1.0);
    }

    bool operator==(const TodayGoalProgress &other) const = default;
};

} // namespace orvel
