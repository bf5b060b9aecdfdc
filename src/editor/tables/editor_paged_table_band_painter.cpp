/*
 * Paints a band piece in three narrowing steps: paint clips to the piece and walks its cells,
 * _paintCell fills and borders the cell's column over the piece's height, and _paintLine clips
 * further to one text line. The bands of a cell share one layout of its whole text, shifted so
 * that the wanted line falls inside the band while the clip hides the rest. The editing value
 * applies to the active cell alone, so selection, composing underline and caret are skipped
 * elsewhere.
 */
#include "editor/tables/editor_paged_table_band_painter.h"

#include "editor/cells/editor_cell_text.h"
#include "editor/layout/editor_cell_text_layout.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr double kBandEdgeTolerance = 1e-7;
constexpr double kActiveCellTint = 0.07;
constexpr double kMatchOpacity = 0.72;
constexpr double kCurrentMatchOpacity = 0.34;
constexpr double kBandComposingWidth = 1.5;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// [start, end) clamped into the fragment's range; empty when they do not meet.
std::pair<int, int> clampedTo(EditorTextRange range, int start, int end)
{
    return {std::max(start, range.start), std::min(end, range.end)};
}

} // namespace

// An absent second match equals nothing, so without a current match every hit gets the ordinary
// colour.
bool isSameEditorCellMatch(const EditorContentMatch &a, const std::optional<EditorContentMatch> &b)
{
    return b && a.rowKey == b->rowKey && a.tableId == b->tableId && a.cellId == b->cellId && a.start == b->start &&
           a.end == b->end;
}

void EditorPagedTableBandPainter::paint(QPainter &painter) const
{
    const QRectF box = band.rect.translated(pageOriginX, 0);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    // Cell offsets are relative to the table's left edge, so each column is placed from the box's
    // left.
    for (const EditorTableCellBandFragment &fragment : band.band.cells) {
        const EditorTableCellLayout &cell = *fragment.cell;
        _paintCell(painter, fragment, QRectF(box.left() + cell.left, box.top(), cell.width, box.height()));
    }
    painter.restore();
}

void EditorPagedTableBandPainter::_paintCell(QPainter &painter, const EditorTableCellBandFragment &fragment,
                                             const QRectF &column) const
{
    const EditorTableCellLayout &cell = *fragment.cell;
    const bool active = activeCellId == cell.cell.id();
    if (cell.isHeader)
        painter.fillRect(column, colors.surfaceContainerHighest);
    // The tint is translucent and goes over the header ground, which stays visible in an active
    // header cell.
    if (active)
        painter.fillRect(column, withAlpha(colors.primary, kActiveCellTint));
    // _paintLine dereferences the layout, the line and the offset unchecked, so all three must be
    // present here.
    if (layouts.contains(cell.cell.id()) && fragment.line && fragment.offset)
        _paintLine(painter, fragment, column);
    if (fragment.paintQuoteBar()) {
        const double x = band.rect.left() + pageOriginX + cell.quoteBarX.value_or(cell.left);
        painter.fillRect(QRectF(x, column.top(), cell.quoteBarWidth(), column.height()), colors.outline);
    }

    // Only the active cell can show a refused edit, with a thicker border in the error colour.
    const bool rejected = editRejected && active;
    painter.setPen(QPen(rejected ? colors.error : colors.outlineVariant, rejected ? 2 : 1));
    // Moves the border lines half a unit inward, so a line of width 1 lies wholly inside the
    // column and the clip does not halve it.
    const QRectF lines = column.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawLine(lines.topLeft(), lines.bottomLeft());
    painter.drawLine(lines.topRight(), lines.bottomRight());
    // A horizontal edge is drawn at the row's own first or last band, or where the piece touches
    // its page fragment's edge. With three bands and a page break after the second, band 1 closes
    // the row on the first page and band 2 opens it on the next.
    const bool opensRow = band.band.band == 0 || std::abs(band.top - band.fragment.sourceTop) <= kBandEdgeTolerance;
    const bool closesRow = band.band.band + 1 == band.row.bands.size() ||
                           std::abs(band.bottom - band.fragment.sourceBottom) <= kBandEdgeTolerance;
    if (opensRow)
        painter.drawLine(lines.topLeft(), lines.topRight());
    if (closesRow)
        painter.drawLine(lines.bottomLeft(), lines.bottomRight());
}

void EditorPagedTableBandPainter::_paintLine(QPainter &painter, const EditorTableCellBandFragment &fragment,
                                             const QRectF &column) const
{
    const EditorTableCellLayout &cell = *fragment.cell;
    const EditorCellTextLayout &layout = *layouts.value(cell.cell.id());
    const QString &id = cell.cell.id();
    const bool active = activeCellId == id;
    const EditorTextRange range = fragment.range;
    // Sums the line's offset in table coordinates, the piece's shift onto the canvas and the
    // page's x. The result is where the whole cell text starts, which for later lines can lie
    // above the band.
    const QPointF origin = *fragment.offset + band.origin + QPointF(pageOriginX, 0);
    painter.save();
    // layout.paint below draws all lines of the cell; this clip lets only the band's own line
    // through, and only the part inside the piece.
    painter.setClipRect(QRectF(column.left(), origin.y() + fragment.line->top, column.width(),
                               fragment.line->bottom - fragment.line->top)
                            .intersected(column),
                        Qt::IntersectClip);

    for (const EditorContentMatch &match : matchesByCell.value(id)) {
        // Ranges are half-open, so touching ends do not overlap. For a line range of 10–20, a
        // match at 20–25 is skipped and one at 15–25 is clamped to 15–20.
        if (match.end <= range.start || match.start >= range.end)
            continue;
        const auto [start, end] = clampedTo(range, match.start, match.end);
        const QColor color = isSameEditorCellMatch(match, currentMatch)
                                 ? withAlpha(colors.tertiary, kCurrentMatchOpacity)
                                 : withAlpha(colors.tertiaryContainer, kMatchOpacity);
        paintEditorCellTextRange(painter, layout, origin, start, end, color);
    }
    const EditorTextSelection &selection = editingValue.selection;
    if (active && selection.isValid() && !selection.isCollapsed()) {
        const auto [start, end] = clampedTo(range, selection.start(), selection.end());
        paintEditorCellTextRange(painter, layout, origin, start, end, QColor::fromRgba(kSelectionColor));
    }
    // Painted after the match and selection fills, which would otherwise cover the glyphs.
    layout.paint(painter, origin);
    if (active && editingValue.isComposing() && editingValue.composing.end > range.start &&
        editingValue.composing.start < range.end) {
        const auto [start, end] = clampedTo(range, editingValue.composing.start, editingValue.composing.end);
        painter.setPen(QPen(QColor::fromRgba(kCaretColor), kBandComposingWidth));
        // A composing range can yield several boxes, and each gets its own underline along its
        // bottom edge.
        for (const EditorTextBox &box : layout.getBoxesForSelection(start, end)) {
            const QRectF rect = box.rect.translated(origin);
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
    }
    if (active && focused && selection.isValid() && selection.isCollapsed()) {
        // The offset is clamped to the layout's text, which keeps the caret lookup in range if the
        // editing value's offset lies beyond it.
        const EditorTextPosition caret{std::clamp(selection.extentOffset, 0, static_cast<int>(layout.text().size())),
                                       selection.affinity};
        // The layout settles which line holds the caret, using the affinity where an offset sits
        // at a line wrap, so bands of the cell's other lines draw none.
        if (layout.lineIndexForPosition(caret) == fragment.lineIndex)
            painter.fillRect(layout.caretRect(caret).translated(origin), QColor::fromRgba(kCaretColor));
    }
    // The marker belongs to the first line only, so a wrapped list item does not repeat it in
    // later bands.
    if (fragment.lineIndex == 0 && cell.marker) {
        EditorTextParagraph marker({.text = *cell.marker, .style = cell.style},
                                   {.direction = Qt::LeftToRight, .textScale = textScale});
        // Gives the marker a width of at least 1, even when the cell's marker width is 0.
        marker.layout(std::max(cell.markerWidth, 1.0));
        marker.paint(painter,
                     QPointF(band.rect.left() + pageOriginX + cell.markerX.value_or(cell.left), origin.y()));
        marker.dispose();
    }
    painter.restore();
}

} // namespace orvel
