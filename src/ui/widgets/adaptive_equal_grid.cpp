/*
 * Plans column count and cell widths from the width at hand, then places the built cells row by
 * row. A new item count or a resize runs _relayout, which takes a fresh plan, rebuilds the cells
 * if they no longer match it and moves them. Height queries run the same placement without moving
 * anything, so the reported height and the real layout come from one calculation.
 */
#include "ui/widgets/adaptive_equal_grid.h"

#include "ui/widgets/adaptive_layout_policy.h"
#include "ui/widgets/lane_geometry.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

// Rounding slack when cells that exactly fill the width are summed up again.
constexpr double kFitTolerance = 0.01;

} // namespace

AdaptiveGridPlan AdaptiveGridPlan::forWidth(int itemCount, double maxWidth, double minItemExtent, int maxColumns,
                                            double spacing, AdaptiveLastRowPolicy lastRowPolicy)
{
    AdaptiveGridPlan plan;
    if (itemCount <= 0)
        return plan;
    // With 5 items, width 710, spacing 10, smallest width 350 and at most 2 columns, this gives 2
    // columns of (710 - 10) / 2 = 350. Under stretchSingle, 5 % 2 == 1 then widens the fifth cell
    // to 710.
    plan.columns = AdaptiveLayoutPolicy::fittingItemCount(maxColumns, maxWidth, spacing, minItemExtent);
    const double extent = AdaptiveLayoutPolicy::fittedItemExtent(maxColumns, maxWidth, spacing, minItemExtent);
    plan.cellWidths.assign(static_cast<std::size_t>(itemCount), extent);
    if (lastRowPolicy == AdaptiveLastRowPolicy::stretchSingle && plan.columns > 1 && itemCount % plan.columns == 1)
        plan.cellWidths.back() = maxWidth;
    return plan;
}

AdaptiveEqualGrid::AdaptiveEqualGrid(Options options, CellBuilder cellBuilder, QWidget *parent)
    : QWidget(parent), _options(options), _cellBuilder(std::move(cellBuilder))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveEqualGrid::setItemCount(int itemCount)
{
    _itemCount = std::max(0, itemCount);
    // No plan has 0 columns, so this forces a rebuild even when the count stays the same.
    _columns = 0;
    _relayout();
}

int AdaptiveEqualGrid::heightForWidth(int width) const { return _place(width, false); }

QSize AdaptiveEqualGrid::sizeHint() const
{
    const int width = static_cast<int>(std::ceil(_options.minItemExtent));
    return {width, _place(width, false)};
}

void AdaptiveEqualGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

void AdaptiveEqualGrid::_relayout()
{
    const AdaptiveGridPlan plan = AdaptiveGridPlan::forWidth(_itemCount, width(), _options.minItemExtent,
                                                             _options.maxColumns, _options.spacing,
                                                             _options.lastRowPolicy);
    if (_itemCount == 0 || plan.columns != _columns || _cells.size() != static_cast<std::size_t>(_itemCount))
        _rebuild(_itemCount == 0 ? 0 : plan.columns);
    _place(width(), true);
    // The height needed may have changed with the cells or the width, so the parent layout has to
    // ask again.
    updateGeometry();
}

void AdaptiveEqualGrid::_rebuild(int columns)
{
    // The grid owns its cells: pointers taken earlier from cells() are dead after this.
    for (QWidget *cell : _cells)
        delete cell;
    _cells.clear();
    _columns = columns;
    for (int index = 0; index < _itemCount; ++index) {
        QWidget *cell = _cellBuilder(index, columns);
        // Changing the parent hides a widget, hence the show() after it. The builder must not
        // return null.
        cell->setParent(this);
        cell->show();
        _cells.push_back(cell);
    }
}

int AdaptiveEqualGrid::_place(int width, bool move) const
{
    if (_itemCount == 0)
        return 0;
    const AdaptiveGridPlan plan = AdaptiveGridPlan::forWidth(_itemCount, width, _options.minItemExtent,
                                                             _options.maxColumns, _options.spacing,
                                                             _options.lastRowPolicy);
    double x = 0;
    int runTop = 0;
    int runHeight = 0;
    bool runEmpty = true;
    for (std::size_t index = 0; index < _cells.size() && index < plan.cellWidths.size(); ++index) {
        QWidget *cell = _cells[index];
        const double cellWidth = plan.cellWidths[index];
        // The first cell of a run is placed without this test, so a cell wider than the grid
        // cannot cause an endless run of empty rows.
        if (!runEmpty && x + _options.spacing + cellWidth > width + kFitTolerance) {
            runTop += runHeight + static_cast<int>(std::lround(_options.runSpacing));
            runHeight = 0;
            x = 0;
            runEmpty = true;
        }
        const double start = runEmpty ? 0 : x + _options.spacing;
        const int left = static_cast<int>(std::lround(start));
        // Rounding both edges rather than the width keeps neighbours flush. Three cells of 33.33
        // in 100 px without spacing start at 0, 33 and 67 and get 33, 34 and 33 px, with no gap or
        // overlap.
        const int pixelWidth = static_cast<int>(std::lround(start + cellWidth)) - left;
        const int height = heightAtWidth(*cell, pixelWidth);
        if (move)
            cell->setGeometry(left, runTop, pixelWidth, height);
        runHeight = std::max(runHeight, height);
        x = start + cellWidth;
        runEmpty = false;
    }
    return runTop + runHeight;
}

} // namespace orvel
