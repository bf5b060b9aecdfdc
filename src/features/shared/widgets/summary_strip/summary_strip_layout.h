#pragma once

#include <vector>

namespace orvel {

// The width decisions of a summary strip, apart from any widget so they can be checked as
// numbers. Dividers between cells and between rows are 1 px.
namespace summary_strip {

inline constexpr double kDividerWidth = 1;
// A compact cell's fixed parts: 10 padding, an 18 px icon, an 8 px gap and 10 padding.
inline constexpr double kCompactChrome = 46;

// The fixed row is as wide as the larger of the available width and `minCellWidth` per item;
// beyond the available width it scrolls sideways.
double fixedRowWidth(double availableWidth, double minCellWidth, int itemCount);
// Each cell of a fixed row of `rowWidth`: the row less its dividers, shared equally.
double fixedCellWidth(double rowWidth, int itemCount);

// A compact cell's width before the spare width is shared out: the wider of its caption and
// its figure plus the chrome, at least `minCellWidth`, never beyond the available width.
double naturalCellWidth(double availableWidth, double minCellWidth, double textWidth);

struct Row {
    std::vector<int> items;      // indices into the natural widths, in order
    std::vector<double> widths;  // each cell's final width; with the dividers they fill the row
};

// In order, in as few rows as first fit needs (a cell goes onto the current row unless that
// row already holds a cell and the cell with its divider would pass `availableWidth`), the
// cells spread as evenly over those rows as their order allows, so that seven cells make
// four and three rather than six and one. Each row then shares its spare width equally among
// its cells. Nothing for no cells or no width.
std::vector<Row> packRows(const std::vector<double> &naturalWidths, double availableWidth);

} // namespace summary_strip
} // namespace orvel
