/*
 * Works out cell widths for a strip of items, either as one row of equal cells or as several rows
 * packed by natural width. Dividers stand between cells and not at the row's ends, so n cells give
 * up the width of n - 1 dividers.
 */
#include "features/shared/summary_strip_layout.h"

#include <algorithm>

namespace orvel::summary_strip {

double fixedRowWidth(double availableWidth, double minCellWidth, int itemCount)
{
    return std::max(availableWidth, minCellWidth * itemCount);
}

double fixedCellWidth(double rowWidth, int itemCount)
{
    if (itemCount <= 0)
        return 0;
    return (rowWidth - kDividerWidth * (itemCount - 1)) / itemCount;
}

double naturalCellWidth(double availableWidth, double minCellWidth, double textWidth)
{
    return std::min(availableWidth, std::max(minCellWidth, textWidth + kCompactChrome));
}

// Fills rows greedily in item order, then shares each row's leftover width equally among its
// cells. If a divider were 1 wide, widths 100, 100, 100 in 250 would give a row of two cells at
// 100 + 49 / 2 = 124.5 and a row of one cell at 250.
std::vector<Row> packRows(const std::vector<double> &naturalWidths, double availableWidth)
{
    std::vector<Row> rows;
    // The negated comparison also turns away NaN.
    if (naturalWidths.empty() || !(availableWidth > 0))
        return rows;
    double used = 0;
    for (int index = 0; index < static_cast<int>(naturalWidths.size()); ++index) {
        const double width = naturalWidths[static_cast<std::size_t>(index)];
        if (rows.empty() || used + kDividerWidth + width > availableWidth) {
            rows.push_back({});
            used = width;
        } else {
            used += kDividerWidth + width;
        }
        rows.back().items.push_back(index);
    }
    for (Row &row : rows) {
        const int cells = static_cast<int>(row.items.size());
        double natural = 0;
        for (const int index : row.items)
            natural += naturalWidths[static_cast<std::size_t>(index)];
        // An item wider than the row stands alone, gets no spare and keeps its natural width.
        const double sparePerCell = std::max(0.0, availableWidth - natural - kDividerWidth * (cells - 1)) / cells;
        for (const int index : row.items)
            row.widths.push_back(naturalWidths[static_cast<std::size_t>(index)] + sparePerCell);
    }
    return rows;
}

} // namespace orvel::summary_strip
