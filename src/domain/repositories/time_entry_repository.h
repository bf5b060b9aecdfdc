#pragma once

#include "domain/models/time_entry.h"

#include <map>
#include <set>
#include <vector>

namespace orvel {

// The time records filed under tasks.
class TimeEntryRepository {
public:
    virtual ~TimeEntryRepository() = default;

    // The seconds of the given tasks together; 0 for tasks without records.
    virtual qint64 totalSecondsForTasks(const std::set<qint64> &taskIds) = 0;
    // At most `limit` records of the given tasks, newest first.
    virtual std::vector<TimeEntry> listForTasks(const std::set<qint64> &taskIds, qint64 limit) = 0;
    // Task id to its seconds, for every task with records.
    virtual std::map<qint64, qint64> totalSecondsByTask() = 0;
    // Deleting a missing record is no error.
    virtual void deleteEntry(qint64 entryId) = 0;
};

} // namespace orvel
