#pragma once

#include "domain/models/streak_stats.h"

namespace orvel {

// The chain of days on which a meaningful task was completed.
class DailyRecordRepository {
public:
    virtual ~DailyRecordRepository() = default;

    virtual StreakStats streakStats() = 0;
};

} // namespace orvel
