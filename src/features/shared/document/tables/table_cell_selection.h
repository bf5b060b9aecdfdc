#pragma once

#include <algorithm>

namespace orvel {

// A selection in a cell's text by its two ends in UTF-16 code units: where it was started
// (base) and where it was moved to (extent).
struct TableCellSelection {
    int base = 0;
    int extent = 0;

    int start() const { return std::min(base, extent); }
    int end() const { return std::max(base, extent); }
    bool isCollapsed() const { return base == extent; }

    bool operator==(const TableCellSelection &other) const = default;
};

} // namespace orvel
