#pragma once

#include "domain/repositories/routine_time_entry_repository.h"

namespace orvel {

class AppDatabase;

// Lists and deletes the rows of `routine_time_entries`; the timer and the timer history
// write them. A delete consults neither the running timer nor the row's existence.
class SqliteRoutineTimeEntryRepository : public RoutineTimeEntryRepository {
public:
    explicit SqliteRoutineTimeEntryRepository(AppDatabase &database) : _database(database) {}

    std::vector<RoutineTimeEntry> listBetween(const Instant &start, const Instant &end) override;
    void deleteEntry(qint64 entryId) override;

private:
    AppDatabase &_database;
};

} // namespace orvel
