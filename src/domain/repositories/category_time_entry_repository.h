#pragma once

#include "domain/models/category_time_entry.h"

#include <vector>

namespace orvel {

// The time records filed directly under one category (its descendants' are not included).
class CategoryTimeEntryRepository {
public:
    virtual ~CategoryTimeEntryRepository() = default;

    // The newest 200 records of the category.
    virtual std::vector<CategoryTimeEntry> listForCategory(qint64 categoryId) = 0;
    // The seconds of all the category's records.
    virtual qint64 totalSecondsForCategory(qint64 categoryId) = 0;
    // Deleting a missing record is no error.
    virtual void deleteEntry(qint64 entryId) = 0;
};

} // namespace orvel
