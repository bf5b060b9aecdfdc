/*
 * Works out cell widths and row breaks as plain numbers, without touching a widget. A fixed row
 * divides one width equally, while adaptive rows start from `naturalCellWidth` and go through
 * `packRows`, which breaks them and shares out the spare width. The functions keep no state, so a
 * height query and a move with the same input agree.
 */
#include "features/shared/widgets/summary_strip/summary_strip_layout.h"

#include <algorithm>

namespace orvel::summary_strip {

double fixedRowWidth(double availableWidth, double minCellWidth, int itemCount)
{
    return std::max(availableWidth, minCellWidth * itemCount);
}

double fixedCellWidth(double rowWidth, int itemCount)
{
    // An empty row would otherwise divide by zero.
    if (itemCount <= 0)
        return 0;
    return (rowWidth - kDividerWidth * (itemCount - 1)) / itemCount;
}

double naturalCellWidth(double availableWidth, double minCellWidth, double textWidth)
{
    // The cap comes last and beats the minimum. With a minimum of 118, a text of 90 needs 90 + 46
    // = 136, but in a strip 120 wide the cell gets 120.
    return std::min(availableWidth, std::max(minCellWidth, textWidth + kCompactChrome));
}

namespace {

// The cells in order, a row closed before a cell that would take it past `limit` (a cell alone
// in its row may pass it).
std::vector<std::vector<int>> firstFit(const std::vector<double> &widths, double limit)
{
    std::vector<std::vector<int>> rows;
    double used = 0;
    for (int index = 0; index < static_cast<int>(widths.size()); ++index) {
        const double width = widths[static_cast<std::size_t>(index)];
        if (rows.empty() || used + kDividerWidth + width > limit) {
            rows.emplace_back();
            used = width;
        } else {
            used += kDividerWidth + width;
        }
        rows.back().push_back(index);
    }
    return rows;
}

} // namespace

std::vector<Row> packRows(const std::vector<double> &naturalWidths, double availableWidth)
{
    std::vector<Row> rows;
    // Written as a negated comparison so that a width that is not a number is turned away too.
    if (naturalWidths.empty() || !(availableWidth > 0))
        return rows;
    std::vector<std::vector<int>> packed = firstFit(naturalWidths, availableWidth);
    if (packed.size() > 1) {
        // As many rows, as even as they go: the narrowest limit that needs no more rows, so
        // a last cell is not left alone under full rows.
        std::vector<double> limits;
        // The candidates are the widths of runs of neighbouring cells, as the packing can change
        // only at such a width. Four cells of 100 in 310, with dividers of 1, first pack as three
        // and one; the limits are 100, 201 and 302, and 201 is the first to give two rows, now two
        // and two.
        for (std::size_t first = 0; first < naturalWidths.size(); ++first) {
            // Starts one divider below zero, so the first cell of a run adds just its own width.
            double run = -kDividerWidth;
            for (std::size_t last = first; last < naturalWidths.size(); ++last) {
                run += kDividerWidth + naturalWidths[last];
                if (run <= availableWidth)
                    limits.push_back(run);
            }
        }
        // Ascending, so the first limit with the same row count is the narrowest. If none matches,
        // the first packing stands.
        std::sort(limits.begin(), limits.end());
        for (const double limit : limits) {
            std::vector<std::vector<int>> even = firstFit(naturalWidths, limit);
            if (even.size() == packed.size()) {
                packed = std::move(even);
                break;
            }
        }
    }
    for (std::vector<int> &items : packed) {
        Row row{.items = std::move(items), .widths = {}};
        const int cells = static_cast<int>(row.items.size());
        double natural = 0;
        for (const int index : row.items)
            natural += naturalWidths[static_cast<std::size_t>(index)];
        // Each cell of a row gets the same extra: two cells of 100 in 310 with a divider of 1
        // share 109 and become 154.5 each. A row already over the width gets 0, so no cell
        // shrinks.
        const double sparePerCell = std::max(0.0, availableWidth - natural - kDividerWidth * (cells - 1)) / cells;
        for (const int index : row.items)
            row.widths.push_back(naturalWidths[static_cast<std::size_t>(index)] + sparePerCell);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace orvel::summary_strip
