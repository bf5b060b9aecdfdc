#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/daily_record_repository.h"

namespace orvel {

class AppDatabase;

// Reads the chain streak from `daily_records`; the task and recurrence stores write the
// rows (daily_record_upkeep.h). Days are local calendar days, the same convention the
// completions are recorded under.
class SqliteDailyRecordRepository : public DailyRecordRepository {
public:
    explicit SqliteDailyRecordRepository(AppDatabase &database, Clock clock = systemClock);

    StreakStats streakStats() override;

private:
    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
