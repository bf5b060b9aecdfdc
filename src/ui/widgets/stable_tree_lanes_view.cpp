/*
 * Shows a tree as rows stacked from top to bottom. setRoots projects the roots into _rows, tells
 * the controller, reuses or builds a widget for each cell, links the keyboard order and places the
 * result. _place walks the same rows to move the widgets or just to measure them. It uses each
 * cell's widget without a null check, so _rows and _widgets must change together.
 */
#include "ui/widgets/stable_tree_lanes_view.h"

#include "ui/widgets/lane_geometry.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

// Items here are their own identities, so this one function serves the projection both as identity
// and as text.
QString sameIdentity(const QString &identity) { return identity; }

} // namespace

StableTreeLanesView::StableTreeLanesView(Options options, ChildrenOf childrenOf, RowBuilder rowBuilder,
                                         StableSliverTreeLanesController<QString> *controller, QWidget *parent)
    : QWidget(parent), _options(options),
      _projection(sameIdentity, std::move(childrenOf), sameIdentity,
                  {options.laneCount, options.rowSpacing, options.blockSpacing}),
      _rowBuilder(std::move(rowBuilder)), _controller(controller)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString StableTreeLanesView::_widgetKey(const StableTreeCell<QString> &cell)
{
    // The depth comes first and holds no slash, so keys stay distinct even when an item contains
    // one: item 2/a at depth 1 gives 1/2/a.
    return QString::number(cell.depth) + u'/' + cell.item;
}

void StableTreeLanesView::setRoots(const std::vector<QString> &roots)
{
    _rows = _projection.project(roots);
    if (_controller) {
        if (_rows.empty())
            _controller->clear();
        else
            _controller->setProjection<QString>(_rows, sameIdentity);
    }
    QHash<QString, QWidget *> kept;
    std::vector<QWidget *> readingOrder;
    for (const Row &row : _rows) {
        for (const auto &cell : row.cells) {
            const QString key = _widgetKey(cell);
            // An item that moved to another depth has a new key, so it gets a new widget and its
            // old one is deleted after the loop.
            QWidget *widget = _widgets.take(key);
            if (!widget) {
                widget = _rowBuilder(cell.item, cell.depth);
                widget->setParent(this);
                widget->show();
            }
            kept.insert(key, widget);
            const auto position = static_cast<std::size_t>(cell.semanticOrder);
            // Cells arrive row by row, but the reading order runs down each lane. Leaves a, b, c
            // in 2 lanes form rows [a, b] and [c] with orders a 0, c 1, b 2, so b leaves a null at
            // position 1 until c fills it.
            if (readingOrder.size() <= position)
                readingOrder.resize(position + 1, nullptr);
            readingOrder[position] = widget;
        }
    }
    qDeleteAll(_widgets);
    _widgets = kept;
    QWidget *previous = nullptr;
    for (QWidget *widget : readingOrder) {
        if (previous && widget)
            QWidget::setTabOrder(previous, widget);
        previous = widget ? widget : previous;
    }
    _place(width(), true);
    updateGeometry();
}

QWidget *StableTreeLanesView::itemWidget(const QString &identity) const
{
    // The widget key needs the depth, which only the cell knows, hence the search through the
    // rows. The projection shows an item once, so the first match is the only one.
    for (const Row &row : _rows) {
        for (const auto &cell : row.cells) {
            if (cell.item == identity)
                return _widgets.value(_widgetKey(cell));
        }
    }
    return nullptr;
}

int StableTreeLanesView::heightForWidth(int width) const { return _place(width, false); }

QSize StableTreeLanesView::sizeHint() const
{
    const int hintWidth = std::max(1, width());
    return {hintWidth, _place(hintWidth, false)};
}

void StableTreeLanesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _place(width(), true);
}

int StableTreeLanesView::_place(int width, bool move) const
{
    double y = 0;
    for (const Row &row : _rows) {
        const int top = static_cast<int>(std::lround(y));
        int rowHeight = 0;
        for (const auto &cell : row.cells) {
            QWidget *widget = _widgets.value(_widgetKey(cell));
            // A full-width row ignores the lanes and their gap.
            const ColumnSpan span = row.fullSpan ? ColumnSpan{0, width}
                                                 : equalColumnSpan(width, row.lanes, _options.laneGap, cell.lane);
            const int height = heightAtWidth(*widget, span.width);
            if (move)
                widget->setGeometry(span.left, top, span.width, height);
            rowHeight = std::max(rowHeight, height);
        }
        // The tallest cell sets the row's height: cells of 30 and 42 with spacing 10 put the next
        // row at 52. The projection gives the last row no spacing, so nothing is trimmed at the
        // end.
        y = top + rowHeight + row.spacingAfter;
    }
    return static_cast<int>(std::lround(y));
}

} // namespace orvel
