#pragma once

#include "domain/repositories/time_entry_repository.h"

namespace orvel {

class AppDatabase;

// The task time records of `time_entries`. Totals come from the projection
// `focus_task_totals`, which the schema's triggers keep equal to the sums over the
// records, so no read adds durations up. The timer and the timer history write the
// records; a delete consults neither the running timer nor the row's existence.
class SqliteTimeEntryRepository : public TimeEntryRepository {
public:
    explicit SqliteTimeEntryRepository(AppDatabase &database) : _database(database) {}

    qint64 totalSecondsForTasks(const std::set<qint64> &taskIds) override;
    std::vector<TimeEntry> listForTasks(const std::set<qint64> &taskIds, qint64 limit) override;
    std::map<qint64, qint64> totalSecondsByTask() override;
    void deleteEntry(qint64 entryId) override;

private:
    AppDatabase &_database;
};

} // namespace orvel
