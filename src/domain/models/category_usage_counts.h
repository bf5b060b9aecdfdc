#pragma once

#include <QtGlobal>
#include <map>

namespace orvel {

// Per category id, how many live routines and open top-level tasks are assigned to it.
// A category without an entry counts 0; subcategories are not added to their parent.
struct CategoryUsageCounts {
    std::map<qint64, qint64> routineCounts{};
    std::map<qint64, qint64> taskCounts{};

    bool operator==(const CategoryUsageCounts &other) const = default;
};

} // namespace orvel
