/*
 * Measures a table for a given body width in small steps, so that the caller can spread the work.
 * Columns that do not fit side by side are split into sections stacked one below the other, and
 * each row of a section is cut into bands, one for each visual line, that run across all its
 * cells. step() is called until it returns true; for each row it goes through measuring cells,
 * finding band heights and placing bands, then takes the next row and, after the last, the next
 * section. The running height _y and the list of safe breaks grow through all sections and end up
 * in the result.
 */
#include "editor/tables/editor_table_layout_preparation.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_cell_text_style.h"
#include "editor/layout/editor_layout_number.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel {

namespace {

std::optional<QString> cellMarker(DocumentListStyle list)
{
    switch (list) {
    case DocumentListStyle::bullet:
        return QStringLiteral("•");
    case DocumentListStyle::numbered:
        return QStringLiteral("1.");
    case DocumentListStyle::none:
        break;
    }
    return std::nullopt;
}

} // namespace

// Only stores its input. The body width is checked by the first step(), so a bad one throws there
// and not here.
EditorTableLayoutPreparation::EditorTableLayoutPreparation(int blockKey, EditorTextStyle baseStyle,
                                                           DocumentTable table, double textScale, double bodyWidth,
                                                           std::shared_ptr<const EditorMeasuredTableLayout> previous)
    : _blockKey(blockKey), _baseStyle(std::move(baseStyle)), _table(std::move(table)), _textScale(textScale),
      _bodyWidth(bodyWidth), _previous(std::move(previous))
{
}

EditorTableCellLayout EditorTableLayoutPreparation::measureCell(const EditorTextStyle &base, int column, bool header,
                                                                int row, const DocumentTableCell &cell,
                                                                double textScale, double left, double width)
{
    const EditorTextStyle style = editorCellTextStyle(base, cell.format(), header);
    const DocumentBlockStyle &block = cell.format().style().block();
    const std::optional<QString> marker = cellMarker(block.list());
    // At a text scale of 1 this is 14 * 1.65 + 6 = 29.1; at 2 it is 52.2, as the 6 does not scale.
    const double markerWidth = marker ? 14 * textScale * 1.65 + 6 : 0;
    const double quoteIndent = block.quote() ? kQuoteIndent : 0;
    // Insets, marker and quote can use up a narrow column; the text still gets a width of 1, so
    // the layout can run.
    const double textWidth = std::max(1.0, width - 2 * kCellInset - markerWidth - quoteIndent);
    const EditorTextSpan span = editorCellTextSpan(cell.text(), cell.format(), style);
    const EditorTextAlign align = editorTextAlignFor(block.alignment());

    EditorCellTextLayout layout({.hangingListPrefixes = block.list() == DocumentListStyle::none,
                                 .style = style,
                                 .text = cell.text(),
                                 .textAlign = align,
                                 .textScale = textScale,
                                 .textSpan = span,
                                 .width = textWidth});
    // Taken before dispose(), as the layout is not used after it.
    QList<EditorVisualLine> lines = layout.lines();
    layout.dispose();

    return {.row = row,
            .column = column,
            .cell = cell,
            .isHeader = header,
            .style = style,
            .textAlign = align,
            .quote = block.quote(),
            .marker = marker,
            .left = left,
            .width = width,
            .markerWidth = markerWidth,
            .quoteBarX = block.quote() ? std::optional<double>(left + kCellInset) : std::nullopt,
            .markerX = marker ? std::optional<double>(left + kCellInset + quoteIndent) : std::nullopt,
            .textX = left + kCellInset + quoteIndent + markerWidth,
            .textWidth = textWidth,
            .textSpan = span,
            .lines = std::move(lines)};
}

void EditorTableLayoutPreparation::begin()
{
    // Checked before anything divides by or into the width; the explicit finite test also catches
    // NaN and infinity.
    if (!std::isfinite(_bodyWidth) || !(_bodyWidth > 0))
        throw ArgumentError(QStringLiteral("Must be finite and positive."), QStringLiteral("bodyWidth"),
                            editorLayoutNumber(_bodyWidth));
    // As many columns as fit at their minimum width: a body 3.5 minimum widths wide takes three.
    // Even a body narrower than one column takes one, so each section makes progress.
    _perSection = std::max(1, static_cast<int>(std::floor(_bodyWidth / kMinimumColumnWidth)));
    // With another body width the columns' widths may differ, so no cell is taken over.
    if (_previous && _previous->bodyWidth() == _bodyWidth) {
        for (const EditorTableBandLayout &band : _previous->bands()) {
            // A cell has a fragment in each band of its row; inserting it again just stores the
            // same pointer.
            for (const EditorTableCellBandFragment &fragment : band.cells)
                _previousCells.insert(fragment.cell->cell.id(), fragment.cell);
        }
    }
    // The map now holds the cells that may be lent, so the rest of the earlier layout need not be
    // kept alive.
    _previous.reset();
    _started = true;
}

// Lends an earlier cell only if its content, header state, left edge and width are all unchanged.
// Base style and text scale are not compared, so the previous layout has to come from a
// measurement with the same ones.
std::shared_ptr<const EditorTableCellLayout> EditorTableLayoutPreparation::reusedCell(const DocumentTableCell &cell,
                                                                                      int row, int column, bool header,
                                                                                      double left, double width) const
{
    const std::shared_ptr<const EditorTableCellLayout> previous = _previousCells.value(cell.id());
    if (!previous || previous->cell != cell || previous->isHeader != header || previous->left != left ||
        previous->width != width)
        return nullptr;
    if (previous->row == row && previous->column == column)
        return previous;
    // The earlier layout may still be shared with others, so a cell that changed its row or column
    // is copied and not altered.
    auto moved = std::make_shared<EditorTableCellLayout>(*previous);
    moved->row = row;
    moved->column = column;
    return moved;
}

// One past the section's last column: seven columns at three a section end at 3, 6 and 7.
int EditorTableLayoutPreparation::sectionEnd() const
{
    return std::min(static_cast<int>(_table.columns().size()), (_section + 1) * _perSection);
}

bool EditorTableLayoutPreparation::step()
{
    // Further calls do no work, both after a result and after a failure.
    if (_finished)
        return true;
    try {
        return advance();
    } catch (...) {
        // A measurement that failed stays finished, without a result.
        _finished = true;
        throw;
    }
}

// Does one unit of work, a measured cell, one band height or one placed band, then returns false.
// Changes of phase go round the loop without returning, so they cost no step.
bool EditorTableLayoutPreparation::advance()
{
    if (!_started)
        begin();
    const int columnCount = static_cast<int>(_table.columns().size());
    const int rowCount = static_cast<int>(_table.rows().size());
    for (;;) {
        if (rowCount == 0 || _section * _perSection >= columnCount) {
            finish();
            return true;
        }
        const int first = _section * _perSection;
        // The section's columns share the whole body, so a last section with fewer columns has
        // wider ones: in a body of 600 with three a section, a lone seventh column is 600 wide and
        // the others 200.
        const double columnWidth = _bodyWidth / (sectionEnd() - first);
        const bool header = _table.headerRow() && _row == 0;
        switch (_phase) {
        case Phase::cells:
            if (first + _index < sectionEnd()) {
                const int column = first + _index;
                const DocumentTableCell &cell = _table.rows()[_row].cells()[column];
                const double left = _index * columnWidth;
                ++_index;
                // A cell lent by the earlier measurement costs no step of its own.
                if (std::shared_ptr<const EditorTableCellLayout> reused =
                        reusedCell(cell, _row, column, header, left, columnWidth)) {
                    _rowCells.append(std::move(reused));
                    continue;
                }
                _rowCells.append(std::make_shared<const EditorTableCellLayout>(
                    measureCell(_baseStyle, column, header, _row, cell, _textScale, left, columnWidth)));
                return false;
            }
            // All cells of the row in this section are measured. The one with the most lines sets
            // the number of bands, and the largest space before and after widen the insets for the
            // whole row, which keeps first lines level.
            _lineCount = 0;
            _topInset = kRowInset;
            _bottomInset = kRowInset;
            for (const auto &cell : std::as_const(_rowCells)) {
                const DocumentBlockStyle &block = cell->cell.format().style().block();
                _lineCount = std::max(_lineCount, static_cast<int>(cell->lines.size()));
                _topInset = std::max(_topInset, kRowInset + block.spaceBefore());
                _bottomInset = std::max(_bottomInset, kRowInset + block.spaceAfter());
            }
            _phase = Phase::bandHeights;
            _index = 0;
            continue;
        case Phase::bandHeights:
            if (_index < _lineCount) {
                double height = 0;
                // A band is as tall as the tallest of the cells' lines with this index: 20 beside
                // 28 gives 28. Cells with fewer lines have no say.
                for (const auto &cell : std::as_const(_rowCells)) {
                    if (_index < cell->lines.size())
                        height = std::max(height, cell->lines[_index].bottom - cell->lines[_index].top);
                }
                _bandHeights.append(height);
                ++_index;
                return false;
            } else {
                double rowHeight = _topInset + _bottomInset;
                for (const double height : std::as_const(_bandHeights))
                    rowHeight += height;
                // The missing height goes below the last line, so the text stays at the top of a
                // short row.
                if (rowHeight < kMinimumRowHeight)
                    _bottomInset += kMinimumRowHeight - rowHeight;
                _phase = Phase::bands;
                _index = 0;
                continue;
            }
        case Phase::bands:
            if (_index < _lineCount) {
                const int k = _index;
                const bool firstBand = k == 0;
                const bool lastBand = k == _lineCount - 1;
                EditorTableBandLayout band{.row = _row, .section = _section, .band = k, .top = _y};
                // The first band takes in the top inset and the last the bottom one; a single band
                // takes both. From _y 100 with line heights 20 and 28 and insets of 6, the bands
                // are 100 to 126 and 126 to 160.
                band.bottom = _y + _bandHeights[k] + (firstBand ? _topInset : 0) + (lastBand ? _bottomInset : 0);
                bool safe = true;
                for (const auto &cell : std::as_const(_rowCells)) {
                    EditorTableCellBandFragment piece{.cell = cell};
                    if (k < cell->lines.size()) {
                        const EditorVisualLine &line = cell->lines[k];
                        piece.lineIndex = k;
                        piece.line = line;
                        piece.range = line.range;
                        // Moves a line from its cell's layout into the table. line.top counts from
                        // the start of the cell's text, so it is taken off: a second line with top
                        // 20 in a band at 126 gets the offset 106.
                        piece.offset = QPointF(cell->textX, band.top + (firstBand ? _topInset : 0) - line.top);
                        // The table may break below this band only if each cell with a line here
                        // allows it; a cell whose text has ended does not object.
                        safe = safe && line.safeBreakAfter;
                    } else {
                        const int end = static_cast<int>(cell->cell.text().size());
                        // A cell that has run out of lines still gets a fragment, with an empty
                        // range at the end of its text, so each band has one for each cell of the
                        // section.
                        piece.range = {end, end};
                    }
                    band.cells.append(std::move(piece));
                }
                _y = band.bottom;
                if (safe)
                    _safeBreaks.append(band.bottom);
                _rowBands.append(std::move(band));
                ++_index;
                return false;
            }
            finishRow();
            continue;
        }
    }
}

void EditorTableLayoutPreparation::finishRow()
{
    // A section's list is created when its first row is finished.
    if (_sections.size() <= _section)
        _sections.emplaceBack();
    // Read before _row moves on, since the header flag belongs to the row just finished.
    _sections[_section].rows.append(EditorTableRowLayout{_table.headerRow() && _row == 0, std::move(_rowBands)});
    _rowBands.clear();
    _rowCells.clear();
    _bandHeights.clear();
    _phase = Phase::cells;
    _index = 0;
    // Each section goes through all the rows, the header included, before the next begins. _y is
    // not reset, which places the next section underneath.
    if (++_row == _table.rows().size()) {
        _row = 0;
        ++_section;
    }
}

void EditorTableLayoutPreparation::finish()
{
    _finished = true;
    // The last break has to be the table's bottom. Exact comparison works because both values were
    // set from the same band bottom. A table without rows or columns has no bands and ends with
    // this error too.
    if (_safeBreaks.isEmpty() || _safeBreaks.last() != _y)
        throw StateError(QStringLiteral("Measured table has no safe final visual boundary."));
    EditorFlowBlock flowBlock(_blockKey, _y, _safeBreaks);
    // The sections are moved into the result, so the preparation cannot be run again.
    _result.emplace(std::move(flowBlock), _blockKey, std::move(_sections), _table, _bodyWidth);
}

} // namespace orvel
