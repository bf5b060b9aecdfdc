#pragma once

#include "domain/models/category_time_entry.h"

#include <QtGlobal>
#include <vector>

namespace orvel {

// What a category's time page shows: its entries and their total.
struct CategoryTimeEntryHistory {
    std::vector<CategoryTimeEntry> entries{};
    qint64 totalSeconds = 0;
};

} // namespace orvel
