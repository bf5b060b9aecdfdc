#pragma once

#include "domain/repositories/category_time_entry_repository.h"

namespace orvel {

class AppDatabase;

// Lists, totals and deletes the rows of `category_time_entries`; the timer and the timer
// history write them. A delete consults neither the running timer nor the row's existence.
class SqliteCategoryTimeEntryRepository : public CategoryTimeEntryRepository {
public:
    explicit SqliteCategoryTimeEntryRepository(AppDatabase &database) : _database(database) {}

    std::vector<CategoryTimeEntry> listForCategory(qint64 categoryId) override;
    qint64 totalSecondsForCategory(qint64 categoryId) override;
    void deleteEntry(qint64 entryId) override;

private:
    AppDatabase &_database;
};

} // namespace orvel
