/*
 * Lays out, scrolls, paints and hit-tests a table in one widget. refresh() measures the rows into
 * a running list of row tops, and painting, hit-testing, scroll ranges and the cell editor's place
 * are all read from that list, so it has to run before them and again after a change of the table.
 * Rows and columns are placed in content coordinates; taking away the scroll bars' values turns
 * them into widget coordinates. Laid-out texts are cached by cell id and shared by measuring,
 * painting and taps. A tap or an accessible activation ends in the viewport's _cellTapped, with a
 * caret position where one can be found.
 */
#include "editor/tables/editor_table_grid.h"

#include "editor/cells/editor_cell_editable.h"
#include "editor/cells/editor_table_viewport_metrics.h"
#include "editor/layout/editor_cell_text_style.h"
#include "editor/tables/editor_table_cells_accessible.h"
#include "editor/tables/editor_table_viewport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Metrics = EditorTableViewportMetrics;

// The bars cover the last 8 px of the grid; the scroll ranges count the full width and height and
// set no room aside for them.
constexpr int kGridScrollBarThickness = 8;
// Rows this near the visible area count as shown: a step of Tab or an insertion lands in them
// without moving the anchor.
constexpr double kMountedRowExtent = 250;
// Thin bars over the content, a thumb and nothing else.
const QString kOverlayScrollBarStyle =
    u"QScrollBar { background: transparent; border: none; margin: 0; }"
    u"QScrollBar::handle { background: rgba(0, 0, 0, 90); border-radius: 3px; margin: 1px; min-width: 24px;"
    u" min-height: 24px; }"
    u"QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
    u"QScrollBar::add-page, QScrollBar::sub-page { background: none; }"_s;
// A selected cell's ground leans this far towards the primary colour.
constexpr double kSelectedCellTint = 0.07;
constexpr double kEditorTableGridQuoteBarWidth = 2;

// Distance from a cell's left edge to its text: the inset, then the quote's indent, then the
// marker's width. _paintCell walks the same steps to draw the bar and the marker, so a change here
// has to be made there too.
double contentLeftInset(const DocumentBlockStyle &block, double textScale)
{
    double inset = Metrics::cellInset + (block.quote() ? Metrics::quoteIndent : 0);
    if (block.list() != DocumentListStyle::none)
        inset += Metrics::markerWidthFor(textScale);
    return inset;
}

} // namespace

EditorTableGrid::EditorTableGrid(EditorTableViewport &viewport)
    : QWidget(&viewport), _viewport(viewport), _horizontal(new QScrollBar(Qt::Horizontal, this)),
      _vertical(new QScrollBar(Qt::Vertical, this))
{
    // Qt does not clear an opaque widget before painting, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (QScrollBar *bar : {_horizontal, _vertical}) {
        bar->setStyleSheet(kOverlayScrollBarStyle);
        // A scroll by wheel, drag or jump arrives here, which keeps the editor on its cell and
        // tells the viewport the new offset. _updateScrollBars blocks these signals, so its
        // callers place the editor themselves.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar] {
            _placeEditor();
            update();
            if (bar == _horizontal)
                _viewport._rememberHorizontalOffset();
            else
                _viewport._rememberVerticalOffset();
        });
    }
    _horizontal->setObjectName(u"creator-table-horizontal-scrollbar"_s);
    EditorTableCellsAccessible::install();
}

EditorTableGrid::~EditorTableGrid() = default;

// The colour is set last, so the palette's onSurface replaces the one the style came with.
EditorTextStyle EditorTableGrid::cellStyle(const DocumentTableCell &cell, bool header) const
{
    EditorTextStyle style = editorCellTextStyle(_viewport._configuration.textStyle, cell.format(), header);
    style.color = _viewport.colors().onSurface.rgba();
    return style;
}

EditorCellText EditorTableGrid::_cellText(const DocumentTableCell &cell, bool header) const
{
    const DocumentBlockStyle &block = cell.format().style().block();
    const EditorTextStyle style = cellStyle(cell, header);
    // Hanging prefixes are on only for cells without a list style; the others get their marker
    // from _paintCell, outside the text.
    EditorCellText text{.text = cell.text(),
                        .span = editorCellTextSpan(cell.text(), cell.format(), style),
                        .style = style,
                        .textScale = _viewport._configuration.textScale,
                        .textAlign = editorTextAlignFor(block.alignment()),
                        .textDirection = layoutDirection(),
                        .hangingListPrefixes = block.list() == DocumentListStyle::none};
    // Matches found in an older text of the cell are not shown.
    const QString &tableId = _viewport.displayTable().id();
    for (const EditorContentMatch &match : _viewport._configuration.findMatches) {
        if (match.cellId == cell.id() && match.tableId == tableId && match.text == cell.text())
            text.highlights.append({match.start, match.end});
    }
    // The active match is kept apart from the highlights. Its start and end index into the text it
    // was found in, so it too must match the cell's present text.
    const std::optional<EditorContentMatch> active = _viewport._activeCellMatch();
    if (active && active->cellId == cell.id() && active->text == cell.text())
        text.activeMatch = EditorTextRange{active->start, active->end};
    return text;
}

// Keeps one layout object per cell id, but configures it and lays it out again on each call, so
// the result follows the present table and the width passed in. The reference is to the shared
// object and not to the hash's slot, so later insertions leave it valid; it lasts until refresh()
// drops the cell.
RenderEditorCellText &EditorTableGrid::_text(const DocumentTableCell &cell, bool header, double width)
{
    std::shared_ptr<RenderEditorCellText> &text = _texts[cell.id()];
    if (!text)
        text = std::make_shared<RenderEditorCellText>();
    text->setConfiguration(_cellText(cell, header));
    text->layout(width);
    return *text;
}

// A row's height is that of its tallest cell, never below the minimum. A text 40 high with 4 of
// space before and 6 after asks for 50 plus twice the vertical inset.
double EditorTableGrid::_measureRow(const DocumentTableRow &row, bool header)
{
    // A row seen for the first time gets an entry without a row, which fails the test below and
    // forces a measurement. Text scale and style are not compared here: refresh() empties the
    // cache when they change.
    RowMeasure &measure = _measures[row.id()];
    if (measure.row && *measure.row == row && measure.header == header)
        return measure.height;
    double height = Metrics::minimumHeight;
    for (const DocumentTableCell &cell : row.cells()) {
        const DocumentBlockStyle &block = cell.format().style().block();
        // Measured at the same width that cellTextRect gives the painter, so the text wraps in
        // both places alike.
        const double text =
            _text(cell, header, Metrics::cellTextWidthFor(block, _viewport._configuration.textScale)).size().height();
        height = std::max(height, text + 2 * Metrics::cellVerticalInset + block.spaceBefore() + block.spaceAfter());
    }
    measure = {row, header, height};
    return height;
}

void EditorTableGrid::refresh()
{
    const EditorTableViewportConfiguration &configuration = _viewport._configuration;
    // A new scale or style can change the height of rows whose content is the same, so no earlier
    // measure may be reused.
    if (configuration.textScale != _styleScale || !(configuration.textStyle == _style)) {
        _measures.clear();
        _styleScale = configuration.textScale;
        _style = configuration.textStyle;
    }
    const DocumentTable &table = _viewport.displayTable();
    _rowHeights.clear();
    // Starts with 0 and gains one entry per row: heights 40 and 60 give 0, 40, 100. The last entry
    // is the total height and bounds the searches in paintEvent and _cellAt.
    _rowTops = {0};
    QSet<QString> rowIds;
    QSet<QString> cellIds;
    for (qsizetype r = 0; r < table.rows().size(); ++r) {
        const DocumentTableRow &row = table.rows()[r];
        rowIds.insert(row.id());
        for (const DocumentTableCell &cell : row.cells())
            cellIds.insert(cell.id());
        _rowHeights.append(_measureRow(row, table.headerRow() && r == 0));
        _rowTops.append(_rowTops.last() + _rowHeights.last());
    }
    // Measures and texts of rows and cells no longer in the table go, or the caches would grow
    // with every deletion.
    _measures.removeIf([&](const auto &entry) { return !rowIds.contains(entry.key()); });
    _texts.removeIf([&](const auto &entry) { return !cellIds.contains(entry.key()); });
    // The bars come first: a shorter table can pull their values back, and _placeEditor reads
    // those values.
    _updateScrollBars();
    _placeEditor();
    update();
}

// --- Scrolling ----------------------------------------------------------------------------

void EditorTableGrid::_updateScrollBars()
{
    const int columns = static_cast<int>(_viewport.displayTable().columns().size());
    // setRange can clamp the value and emit valueChanged, which would store an offset nobody
    // scrolled to and place the editor halfway through the update.
    const QSignalBlocker horizontal(_horizontal);
    const QSignalBlocker vertical(_vertical);
    // Three 224 px columns in a grid 500 px wide give a range of 0 to 172. When everything fits
    // the maximum is 0, which hides the bar below.
    _horizontal->setRange(0, std::max(0, static_cast<int>(std::floor(columns * Metrics::columnWidth)) - width()));
    // A widget without a size yet would give a step of 0, hence the lower bound of 1.
    _horizontal->setPageStep(std::max(1, width()));
    // Less than a pixel past the bottom is no reason to scroll.
    _vertical->setRange(0, std::max(0, static_cast<int>(std::floor(_rowTops.last())) - height()));
    _vertical->setPageStep(std::max(1, height()));
    _horizontal->setGeometry(0, height() - kGridScrollBarThickness, width(), kGridScrollBarThickness);
    _vertical->setGeometry(width() - kGridScrollBarThickness, 0, kGridScrollBarThickness, height());
    _horizontal->setVisible(_horizontal->maximum() > 0);
    _vertical->setVisible(_vertical->maximum() > 0);
}

double EditorTableGrid::horizontalOffset() const { return _horizontal->value(); }
double EditorTableGrid::maxHorizontalOffset() const { return _horizontal->maximum(); }

// The bar holds whole pixels and clamps to its range, so an offset out of range lands at the
// nearest end.
void EditorTableGrid::jumpHorizontal(double offset) { _horizontal->setValue(static_cast<int>(std::lround(offset))); }

// The bar counts from the top of the table, callers from the anchor row. With the anchor's top at
// 300, a bar value of 340 reads as 40, the minimum as -300, and a bar maximum of 1000 as 700.
double EditorTableGrid::verticalOffset() const { return _vertical->value() - rowTop(_viewport._anchorRowIndex); }
double EditorTableGrid::minVerticalOffset() const { return -rowTop(_viewport._anchorRowIndex); }
double EditorTableGrid::maxVerticalOffset() const { return _vertical->maximum() - rowTop(_viewport._anchorRowIndex); }

void EditorTableGrid::jumpVertical(double offsetFromAnchor)
{
    // The inverse of verticalOffset(). The sum is rounded, not the offset, so reading it back can
    // differ by up to half a pixel when the anchor's top is fractional.
    _vertical->setValue(static_cast<int>(std::lround(rowTop(_viewport._anchorRowIndex) + offsetFromAnchor)));
}

// Rows outside the table are clamped: a negative one gives 0, and rowCount() or more gives the
// total height.
double EditorTableGrid::rowTop(int row) const
{
    return _rowTops.value(std::clamp(row, 0, static_cast<int>(_rowTops.size()) - 1));
}

// A row outside the table has height 0, so its cellRect is flat instead of an error.
double EditorTableGrid::rowHeight(int row) const { return _rowHeights.value(row); }

// With the horizontal bar at 100, column 2 starts at 448 in the content and at 348 in the grid.
QRectF EditorTableGrid::cellRect(int row, int column) const
{
    return QRectF(column * Metrics::columnWidth - _horizontal->value(), rowTop(row) - _vertical->value(),
                  Metrics::columnWidth, rowHeight(row));
}

// Row and column must exist, as the table is indexed without a check. The box's height less insets
// and spaces is kept from going below 0.
QRectF EditorTableGrid::cellTextRect(int row, int column) const
{
    const DocumentTableCell &cell = _viewport.displayTable().rows()[row].cells()[column];
    const DocumentBlockStyle &block = cell.format().style().block();
    const QRectF box = cellRect(row, column);
    const double top = Metrics::cellVerticalInset + block.spaceBefore();
    return QRectF(box.left() + contentLeftInset(block, _viewport._configuration.textScale), box.top() + top,
                  Metrics::cellTextWidthFor(block, _viewport._configuration.textScale),
                  std::max(0.0, box.height() - top - Metrics::cellVerticalInset - block.spaceAfter()));
}

// In a grid 600 px high, a row starting at 840 counts and one starting at 850 does not. Above the
// view, a row counts while its bottom lies below -250.
bool EditorTableGrid::rowIsMounted(int row) const
{
    const double top = rowTop(row) - _vertical->value();
    return row >= 0 && row < rowCount() && top < height() + kMountedRowExtent &&
           top + rowHeight(row) > -kMountedRowExtent;
}

// For the cell being edited the layout is the editor's own, since that is what is on screen. An id
// not in the table gives nullptr. Other layouts belong to the text cache, so the pointer must not
// be kept across refresh().
const EditorCellTextLayout *EditorTableGrid::cellTextLayout(const QString &cellId)
{
    if (_viewport._activeCellId == cellId && _viewport._cellEditor)
        return _viewport._cellEditor->geometry();
    const DocumentTable &table = _viewport.displayTable();
    const std::optional<std::pair<int, int>> position = editorTableCellPosition(table, cellId);
    if (!position)
        return nullptr;
    const DocumentTableCell &cell = table.rows()[position->first].cells()[position->second];
    return _text(cell, table.headerRow() && position->first == 0,
                 Metrics::cellTextWidthFor(cell.format().style().block(), _viewport._configuration.textScale))
        .geometry();
}

void EditorTableGrid::reveal(const QRectF &rect, bool center)
{
    // The rectangle is already relative to the visible area, so the result is a change to the
    // bar's value. In a view 400 high, a rectangle from 380 to 430 scrolls by 30, or by 205 when
    // centred. One at least as large as the view shows its start. The bar clamps at its ends, so
    // centring near an edge stops there.
    const auto scroll = [center](QScrollBar *bar, double start, double end, double extent) {
        double delta = 0;
        if (center)
            delta = (start + end) / 2 - extent / 2;
        else if (end - start >= extent || start < 0)
            delta = start;
        else if (end > extent)
            delta = end - extent;
        if (delta != 0)
            bar->setValue(bar->value() + static_cast<int>(std::lround(delta)));
    };
    scroll(_vertical, rect.top(), rect.bottom(), height());
    scroll(_horizontal, rect.left(), rect.right(), width());
}

void EditorTableGrid::wheelEvent(QWheelEvent *event)
{
    // Devices without pixel deltas report angles: a usual wheel notch of 120 becomes 30 px.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    const bool sideways = event->modifiers() & Qt::ShiftModifier;
    // Movement on both axes at once counts as vertical. With Shift it is the vertical delta that
    // drives the horizontal bar.
    QScrollBar *bar = sideways || (delta.y() == 0 && delta.x() != 0) ? _horizontal : _vertical;
    const int amount = sideways ? delta.y() : (bar == _horizontal ? delta.x() : delta.y());
    const int before = bar->value();
    bar->setValue(before - amount);
    // At an end the document scrolls on.
    event->setAccepted(bar->value() != before);
}

void EditorTableGrid::resizeEvent(QResizeEvent *)
{
    // Columns have a fixed width, so row heights do not depend on the grid's size and need no new
    // measurement; only the ranges and the bars' places change.
    _updateScrollBars();
    _placeEditor();
}

// --- The cell editor ------------------------------------------------------------------------

void EditorTableGrid::_placeEditor()
{
    EditorCellEditable *editor = _viewport._cellEditor;
    if (!editor || !_viewport._activeCellId)
        return;
    const std::optional<std::pair<int, int>> position =
        editorTableCellPosition(_viewport.displayTable(), *_viewport._activeCellId);
    // The active cell is not in the table shown now. The editor is only hidden, so a later call
    // can show it again if the cell comes back.
    if (!position) {
        editor->hide();
        return;
    }
    const QRectF text = cellTextRect(position->first, position->second);
    // The height comes from the editor itself and not from the cell's box, which is only as tall
    // as the last measurement of the row.
    const int editorHeight = editor->heightForWidth(static_cast<int>(text.width()));
    // toAlignedRect rounds outwards, so a fractional row top does not cut off the editor's edge
    // pixels.
    editor->setGeometry(QRectF(text.topLeft(), QSizeF(text.width(), editorHeight)).toAlignedRect());
    editor->show();
    // The bars lie over the content, so they go above the editor again after it is shown.
    _horizontal->raise();
    _vertical->raise();
}

// --- Painting and taps ------------------------------------------------------------------------

void EditorTableGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const EditorTableColors colors = _viewport.colors();
    // Also the ground of plain cells, which _paintCell leaves unfilled.
    painter.fillRect(rect(), colors.surfaceContainerLow);
    const DocumentTable &table = _viewport.displayTable();
    const int columns = static_cast<int>(table.columns().size());
    const double top = _vertical->value();
    // Finds the first row top beyond the scroll position; the row before it is the one crossing
    // the upper edge. With tops 0, 40, 100 and a scroll of 50 the search stops at index 2 and
    // painting starts with row 1.
    const auto first = std::upper_bound(_rowTops.begin(), _rowTops.end(), top);
    for (int r = std::max(0, static_cast<int>(first - _rowTops.begin()) - 1); r < rowCount(); ++r) {
        if (rowTop(r) - top >= height())
            break;
        for (int c = 0; c < columns; ++c) {
            const QRectF box = cellRect(r, c);
            if (box.right() > 0 && box.left() < width())
                _paintCell(painter, r, c);
        }
    }
    // The panel's frame along the grid.
    painter.setPen(QPen(colors.outlineVariant, 1));
    // The half pixel centres the 1 px pen on the first and last pixel columns; on a whole
    // coordinate it would straddle two.
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
    painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
}

void EditorTableGrid::_paintCell(QPainter &painter, int row, int column)
{
    const DocumentTable &table = _viewport.displayTable();
    const DocumentTableCell &cell = table.rows()[row].cells()[column];
    const DocumentBlockStyle &block = cell.format().style().block();
    const bool header = table.headerRow() && row == 0;
    const EditorTableColors colors = _viewport.colors();
    const QRectF box = cellRect(row, column);
    const QRectF text = cellTextRect(row, column);

    // Stays empty for a plain cell. A selected cell tints whichever ground it would have had, so a
    // selected header still differs from a selected body cell.
    std::optional<QColor> ground = header ? std::optional(colors.surfaceContainerHighest) : std::nullopt;
    if (_viewport._selectedCellId == cell.id())
        ground = editorBlendColors(ground.value_or(colors.surfaceContainerLow), colors.primary, kSelectedCellTint);
    if (ground)
        painter.fillRect(box, *ground);

    const double scale = _viewport._configuration.textScale;
    // Moves right past each decoration in the order contentLeftInset adds them up, which puts the
    // marker just before the text.
    double x = box.left() + Metrics::cellInset;
    if (block.quote()) {
        painter.fillRect(QRectF(x, text.top(), kEditorTableGridQuoteBarWidth, text.height()), colors.outline);
        x += Metrics::quoteIndent;
    }
    const EditorTextStyle style = cellStyle(cell, header);
    if (block.list() != DocumentListStyle::none) {
        // Every numbered cell shows "1.", as nothing is counted from cell to cell.
        EditorTextParagraph marker({.text = block.list() == DocumentListStyle::bullet ? u"•"_s : u"1."_s,
                                    .style = style},
                                   {.textScale = scale});
        marker.layout(Metrics::markerWidthFor(scale));
        marker.paint(painter, QPointF(x, text.top()));
        marker.dispose();
    }
    // The editor draws the text of its own cell; painting it here as well would show it twice.
    const bool editing = _viewport._activeCellId == cell.id() && _viewport._cellEditor;
    if (!editing)
        _text(cell, header, text.width()).paint(painter, text.topLeft());

    painter.setPen(QPen(colors.outlineVariant, 1));
    // Each cell draws only its right and bottom lines, inside its own box, so neighbours share one
    // line. They come last so that no ground or text covers them.
    painter.drawLine(QPointF(box.right() - 0.5, box.top()), QPointF(box.right() - 0.5, box.bottom()));
    painter.drawLine(QPointF(box.left(), box.bottom() - 0.5), QPointF(box.right(), box.bottom() - 0.5));
}

std::optional<std::pair<int, int>> EditorTableGrid::_cellAt(QPointF point) const
{
    const int columns = static_cast<int>(_viewport.displayTable().columns().size());
    // floor and not a bare cast: a point left of the first column gives -1 and is refused, where a
    // cast would turn it into column 0. At x 30 with the bar at 200, 230 / 224 gives column 1.
    const int column = static_cast<int>(std::floor((point.x() + _horizontal->value()) / Metrics::columnWidth));
    const double y = point.y() + _vertical->value();
    const auto after = std::upper_bound(_rowTops.begin(), _rowTops.end(), y);
    // The last row whose top is not below the point. A point under the table passes the closing
    // entry of _rowTops, gives rowCount() and is refused.
    const int row = static_cast<int>(after - _rowTops.begin()) - 1;
    if (column < 0 || column >= columns || row < 0 || row >= rowCount())
        return std::nullopt;
    return std::pair{row, column};
}

void EditorTableGrid::mousePressEvent(QMouseEvent *event)
{
    // A press that began earlier and was never released must not pair with the coming release.
    _pressedCell.reset();
    if (event->button() == Qt::LeftButton && _viewport._editable()) {
        if (const std::optional<std::pair<int, int>> at = _cellAt(event->position())) {
            const QString &id = _viewport.displayTable().rows()[at->first].cells()[at->second].id();
            // A cell already being edited is not noted, so releasing over it does not start it
            // again. The point is kept in global coordinates and mapped back at the release, by
            // where the grid stands then.
            if (_viewport._activeCellId != id || !_viewport._cellController)
                _pressedCell = std::pair{id, event->globalPosition()};
        }
    }
    event->accept();
}

void EditorTableGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Taken out before any test, so the press is used up even when the release does not count.
    const std::optional<std::pair<QString, QPointF>> pressed = std::exchange(_pressedCell, std::nullopt);
    const std::optional<std::pair<int, int>> at = _cellAt(event->position());
    if (!pressed || !at || event->button() != Qt::LeftButton)
        return;
    // Compares ids and not positions, so a table that changed between press and release cannot
    // open another cell. The caret goes where the press was, not the release.
    if (_viewport.displayTable().rows()[at->first].cells()[at->second].id() == pressed->first)
        _tapCell(*at, mapFromGlobal(pressed->second));
}

void EditorTableGrid::tapAt(QPointF point)
{
    const std::optional<std::pair<int, int>> at = _cellAt(point);
    if (!at || !_viewport._editable())
        return;
    // The cell being edited takes its taps in its own editor.
    const QString &id = _viewport.displayTable().rows()[at->first].cells()[at->second].id();
    if (_viewport._activeCellId != id || !_viewport._cellController)
        _tapCell(*at, point);
}

void EditorTableGrid::_tapCell(std::pair<int, int> at, QPointF point)
{
    const DocumentTable &table = _viewport.displayTable();
    const DocumentTableCell &cell = table.rows()[at.first].cells()[at.second];
    const QRectF text = cellTextRect(at.first, at.second);
    // Laid out afresh at the width it is painted with, so the hit test sees the same line breaks;
    // the point is then made relative to the text's corner.
    const RenderEditorCellText &render = _text(cell, table.headerRow() && at.first == 0, text.width());
    // Stays empty when the text has no geometry, and the viewport is then told of the tap without
    // a caret position.
    std::optional<EditorTextPosition> position;
    if (render.geometry())
        position = render.positionAt(point - text.topLeft());
    _viewport._cellTapped(cell.id(), position);
}

// --- Accessibility ----------------------------------------------------------------------------

QList<EditorTableCellNode> EditorTableGrid::accessibleCells() const
{
    QList<EditorTableCellNode> nodes;
    const DocumentTable &table = _viewport.displayTable();
    for (int r = 0; r < rowCount(); ++r) {
        // Rows far from view are left out, so the list changes with scrolling and the cell id, not
        // the index, is a node's lasting key.
        if (!rowIsMounted(r))
            continue;
        const QList<DocumentTableCell> &cells = table.rows()[r].cells();
        for (int c = 0; c < cells.size(); ++c) {
            nodes.append({.key = cells[c].id(),
                          .text = cells[c].text(),
                          .rect = cellRect(r, c),
                          .header = table.headerRow() && r == 0,
                          .headingLevel = cells[c].format().headingLevel(),
                          .selected = _viewport._selectedCellId == cells[c].id()});
        }
    }
    return nodes;
}

void EditorTableGrid::activateAccessibleCell(const QString &cellId)
{
    // Acts as a tap on the middle of the cell, even one outside the visible area. An id no longer
    // in the table does nothing.
    if (const std::optional<std::pair<int, int>> at = editorTableCellPosition(_viewport.displayTable(), cellId))
        _tapCell(*at, cellRect(at->first, at->second).center());
}

} // namespace orvel
