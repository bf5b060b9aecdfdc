/*
 * Arranges tiles in lanes and reports the height they need. setTiles matches widgets to tiles by
 * id, then places them; a resize places them again. Measuring and placing compute the same layout
 * and walk it with the same function, differing only in what they do with each rectangle, so the
 * height promised to a parent layout is the height used.
 */
#include "features/shared/planner/priority_span_dashboard.h"

#include "ui/widgets/lane_geometry.h"
#include "features/shared/planner/priority_span_dashboard_layout.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

// Walks a layout at `width`, handing every tile its rectangle; returns the height used.
template <class Visit>
int walkLayout(const PrioritySpanDashboardLayout &layout, const QHash<QString, QWidget *> &widgets, int width,
               double gap, Visit visit)
{
    // Kept as a double because gaps may be fractional; positions are rounded to whole pixels only
    // where a tile or row starts.
    double y = 0;
    for (const DashboardRow &row : layout.rows) {
        y += row.gapBefore;
        const int top = static_cast<int>(std::lround(y));
        // Empty lanes count as columns too, so a tile keeps its lane's width and place when the
        // lane beside it has nothing.
        const int columns = row.fullWidth ? 1 : static_cast<int>(row.lanes.size());
        int rowHeight = 0;
        for (int lane = 0; lane < columns; ++lane) {
            const ColumnSpan span = equalColumnSpan(width, columns, gap, lane);
            double laneY = top;
            const QStringList &ids = row.lanes[static_cast<std::size_t>(lane)];
            for (qsizetype index = 0; index < ids.size(); ++index) {
                // Every id in the layout needs an entry here, as the tile is dereferenced below.
                // setTiles ensures it by replacing the map before it places anything.
                QWidget *tile = widgets.value(ids[index]);
                if (index > 0)
                    laneY += gap;
                const int tileTop = static_cast<int>(std::lround(laneY));
                const int height = heightAtWidth(*tile, span.width);
                visit(tile, QRect(span.left, tileTop, span.width, height));
                // Goes on from the rounded top, so the rectangles cannot overlap. With a gap of
                // 10.5, a tile of height 50 at 0 puts the next one at 60.5, rounded to 61.
                laneY = tileTop + height;
            }
            // The tallest lane sets the row's height, and the next row starts below it.
            rowHeight = std::max(rowHeight, static_cast<int>(std::lround(laneY)) - top);
        }
        y = top + rowHeight;
    }
    return static_cast<int>(std::lround(y));
}

} // namespace

PrioritySpanDashboard::PrioritySpanDashboard(Options options, QWidget *parent) : QWidget(parent), _options(options)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PrioritySpanDashboard::setTiles(std::vector<DashboardTile> tiles)
{
    _tiles = std::move(tiles);
    QHash<QString, QWidget *> kept;
    for (const DashboardTile &tile : _tiles) {
        if (kept.contains(tile.id))
            continue; // ids are meant to be unique; a repeat shares the one tile
        // Taking the widget out of the old map leaves there, after the loop, just the widgets
        // whose ids are gone. A reused widget stays as it is: the new tile's builder is not
        // called.
        QWidget *widget = _widgets.take(tile.id);
        if (!widget) {
            widget = tile.builder();
            widget->setObjectName(tile.id);
            // Under the application's style sheet a move to another parent styles the whole tile
            // again; a builder that made the tile here already spares it that.
            if (widget->parentWidget() != this)
                widget->setParent(this);
            // Qt keeps a child added to an already visible parent hidden until it is shown.
            widget->show();
        }
        kept.insert(tile.id, widget);
    }
    // Deletes at once, so pointers got earlier from tile() for these ids become invalid.
    qDeleteAll(_widgets);
    _widgets = kept;
    _place(width());
    updateGeometry();
}

int PrioritySpanDashboard::heightForWidth(int width) const { return _measure(width); }

QSize PrioritySpanDashboard::sizeHint() const
{
    if (_tiles.empty())
        return {0, 0};
    const int hintWidth = std::max(1, width());
    // A widget that has no width yet is still measured at one pixel.
    return {hintWidth, _measure(hintWidth)};
}

QSize PrioritySpanDashboard::minimumSizeHint() const { return {0, 0}; }

void PrioritySpanDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Asks the parent layout for a new height only when the present one does not fit, so the
    // exchange stops once both agree.
    if (_place(width()) != height())
        updateGeometry();
}

int PrioritySpanDashboard::_measure(int width) const
{
    const auto layout = PrioritySpanDashboardLayout::forWidth(_tiles, width, _options.minLaneWidth,
                                                              _options.maxLanes, _options.gap);
    return walkLayout(layout, _widgets, width, _options.gap, [](QWidget *, const QRect &) {});
}

int PrioritySpanDashboard::_place(int width)
{
    const auto layout = PrioritySpanDashboardLayout::forWidth(_tiles, width, _options.minLaneWidth,
                                                              _options.maxLanes, _options.gap);
    // Recorded only when placing; measuring for some other width leaves laneCount() alone.
    _lanes = layout.lanes;
    return walkLayout(layout, _widgets, width, _options.gap,
                      [](QWidget *tile, const QRect &geometry) { tile->setGeometry(geometry); });
}

} // namespace orvel
