/*
 * Holds a set of figure cells on one panel and places them by its own arithmetic instead of a Qt
 * layout. `setItems` makes or reuses the cells, `_measure` stores their text widths and
 * `_relayout` places them; the order matters, because adaptive placement reads those widths.
 * `_items`, `_cells` and `_textWidths` match by index. Height queries and real moves run through
 * the same two placing methods, so the height reported for a width is the one laid out there.
 */
#include "features/shared/widgets/summary_strip/summary_strip.h"

#include "features/shared/widgets/summary_strip/summary_strip_cell.h"
#include "features/shared/widgets/summary_strip/summary_strip_layout.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace orvel {
namespace detail {

// A plain surface for the cells that draws 1 px dividers where the last placement put them.
class DividedPanel : public QWidget {
public:
    using QWidget::QWidget;

    void setDividers(std::vector<QRect> dividers)
    {
        // Placement also runs when only a figure changed. Comparing first spares the panel a
        // repaint when no divider moved.
        if (dividers == _dividers)
            return;
        _dividers = std::move(dividers);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const QRect &divider : _dividers)
            painter.fillRect(divider, palette().color(QPalette::Mid));
    }

private:
    std::vector<QRect> _dividers;
};

} // namespace detail

namespace {

// Applied to the edges of a cell rather than to its width, so that rounding errors do not add up
// along a row.
int pixel(double position) { return static_cast<int>(std::lround(position)); }

} // namespace

SummaryStrip::SummaryStrip(Options options, QWidget *parent)
    : DashboardCard(parent), _options(options), _panel(new detail::DividedPanel)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // In adaptive rows the panel is a direct child and `_scroll` stays null, which is how
    // `fixedRow` tells the two forms apart.
    if (_options.adaptive) {
        _panel->setParent(this);
        return;
    }
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // `_placeFixed` sets the panel's size itself; a resizable scroll area would change it.
    _scroll->setWidgetResizable(false);
    // The card shows through the scroll area.
    _scroll->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setWidget(_panel);
    // Must follow `setWidget`, which turns the background fill of its widget on.
    _panel->setAutoFillBackground(false);
}

QWidget *SummaryStrip::fixedRow() const { return _scroll ? _panel : nullptr; }

void SummaryStrip::setItems(std::vector<SummaryStripItem> items)
{
    // The same cells with new figures (a running timer's second) keep their widgets.
    const auto sameCell = [](const SummaryStripItem &shown, const SummaryStripItem &next) {
        return shown.icon == next.icon && shown.label == next.label && shown.color == next.color;
    };
    // The four-iterator `equal` also compares the lengths, so an added or removed item rebuilds
    // the cells, as does a changed order of differing items.
    if (!_items.empty() && std::equal(_items.begin(), _items.end(), items.begin(), items.end(), sameCell)) {
        for (std::size_t index = 0; index < items.size(); ++index)
            _cells[index]->valueText()->setText(items[index].value);
        _items = std::move(items);
        // A new figure may be wider, as when 9:59 becomes 10:00, and can push a cell into another
        // adaptive row.
        _measure();
        _relayout();
        return;
    }
    // Cell pointers taken from `cells()` before this are dead afterwards; callers must fetch them
    // again after a rebuild.
    qDeleteAll(_cells);
    _cells.clear();
    _items = std::move(items);
    for (const SummaryStripItem &item : _items) {
        auto *cell = new SummaryStripCell(item, _options.adaptive, _panel);
        // A child added to a parent that is already visible stays hidden until it is shown.
        cell->show();
        _cells.push_back(cell);
    }
    _measure();
    _relayout();
}

int SummaryStrip::heightForWidth(int width) const
{
    return _options.adaptive ? _placeAdaptive(width, false) : _placeFixed(width, false);
}

QSize SummaryStrip::sizeHint() const
{
    // At least 1, because `packRows` gives no rows for a width of 0 and the hint would have no
    // height.
    const int hintWidth = std::max(1, width());
    return {hintWidth, heightForWidth(hintWidth)};
}

QSize SummaryStrip::minimumSizeHint() const { return {0, 0}; }

void SummaryStrip::changeEvent(QEvent *event)
{
    DashboardCard::changeEvent(event);
    // The stored text widths belong to the old font, so they are taken again before the cells are
    // placed.
    if (event->type() == QEvent::FontChange) {
        _measure();
        _relayout();
    }
}

void SummaryStrip::resizeEvent(QResizeEvent *event)
{
    DashboardCard::resizeEvent(event);
    _relayout();
}

void SummaryStrip::paintEvent(QPaintEvent *event)
{
    if (_options.adaptive && _items.empty())
        return;
    DashboardCard::paintEvent(event);
}

void SummaryStrip::_measure()
{
    _textWidths.clear();
    for (const SummaryStripItem &item : _items)
        _textWidths.push_back(SummaryStripCell::textWidth(item, font()));
}

void SummaryStrip::_relayout()
{
    if (_options.adaptive)
        _placeAdaptive(width(), true);
    else
        _placeFixed(width(), true);
    // The height can change with the figures or the font, so the parent layout is told to ask
    // again.
    updateGeometry();
}

int SummaryStrip::_placeFixed(int width, bool move) const
{
    const int count = static_cast<int>(_cells.size());
    const double rowWidth = summary_strip::fixedRowWidth(width, _options.minCellWidth, count);
    const int rowPixels = static_cast<int>(std::ceil(rowWidth));
    const int rowHeight = static_cast<int>(std::ceil(_options.rowHeight));
    // With a least width of 118, three cells need 354: at 400 they fill the width, at 300 the row
    // scrolls. The strip then grows by the scroll bar's height, so the bar does not cover the
    // cells.
    const bool scrolls = rowPixels > width;
    const int height = rowHeight + (scrolls ? _scroll->horizontalScrollBar()->sizeHint().height() : 0);
    // A height query ends here, so a layout can try several widths without moving a widget.
    if (!move)
        return height;
    const double cellWidth = summary_strip::fixedCellWidth(rowWidth, count);
    std::vector<QRect> dividers;
    for (int index = 0; index < count; ++index) {
        const double start = index * (cellWidth + summary_strip::kDividerWidth);
        const int left = pixel(start);
        // The width is the difference of two rounded edges, so each cell meets its divider. Three
        // cells in 400 px with dividers 1 wide are 132.67 each and come out as 133, 132 and 133,
        // which with two dividers makes 400 again.
        _cells[static_cast<std::size_t>(index)]->setGeometry(left, 0, pixel(start + cellWidth) - left, rowHeight);
        if (index + 1 < count)
            dividers.emplace_back(pixel(start + cellWidth), 0, 1, rowHeight);
    }
    _panel->resize(rowPixels, rowHeight);
    _panel->setDividers(std::move(dividers));
    _scroll->setGeometry(0, 0, width, height);
    return height;
}

int SummaryStrip::_placeAdaptive(int width, bool move) const
{
    std::vector<double> natural;
    // A cell's natural width is capped at the strip's width, so it is worked out anew for each
    // width asked about.
    for (const int textWidth : _textWidths)
        natural.push_back(summary_strip::naturalCellWidth(width, _options.minCellWidth, textWidth));
    const std::vector<summary_strip::Row> rows = summary_strip::packRows(natural, width);
    std::vector<QRect> dividers;
    int top = 0;
    for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
        const summary_strip::Row &row = rows[rowIndex];
        // The line between two rows takes its own pixel of height: two rows of 56 make a strip of
        // 113.
        if (rowIndex > 0) {
            dividers.emplace_back(0, top, width, 1);
            top += 1;
        }
        int rowHeight = static_cast<int>(std::ceil(_options.rowHeight));
        // The cells of a row share the height of the tallest, so one cell with a larger size hint
        // raises the whole row and its dividers.
        for (const int index : row.items)
            rowHeight = std::max(rowHeight, _cells[static_cast<std::size_t>(index)]->sizeHint().height());
        double x = 0;
        for (std::size_t slot = 0; slot < row.items.size(); ++slot) {
            if (slot > 0) {
                dividers.emplace_back(pixel(x), top, 1, rowHeight);
                x += summary_strip::kDividerWidth;
            }
            const int left = pixel(x);
            x += row.widths[slot];
            // `x` advances in a query too; only the widgets are left alone. Its fraction carries
            // over to the next cell, so the rounded edges of a row stay in step.
            if (move)
                _cells[static_cast<std::size_t>(row.items[slot])]->setGeometry(left, top, pixel(x) - left, rowHeight);
        }
        top += rowHeight;
    }
    if (move) {
        _panel->setGeometry(0, 0, width, top);
        _panel->setDividers(std::move(dividers));
    }
    return top;
}

} // namespace orvel
