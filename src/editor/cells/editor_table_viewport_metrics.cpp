/*
 * Works out how tall a table's panel is: a header line plus a grid, both depending on the text
 * scale. The grid height comes from laying out the cells' text at the width the column leaves it,
 * taking the tallest cell of a row and adding the rows up. Measuring stops at the 224 px cap, so
 * rows past it are never laid out.
 */
#include "editor/cells/editor_table_viewport_metrics.h"

#include "domain/document/document_table.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_cell_text_style.h"

#include <algorithm>

namespace orvel {
namespace {

double measuredRowHeight(const DocumentTableRow &row, double textScale, const EditorTextStyle &style, bool header)
{
    double height = EditorTableViewportMetrics::minimumHeight;
    for (const DocumentTableCell &cell : row.cells()) {
        const DocumentBlockStyle &block = cell.format().style().block();
        const EditorTextStyle cellStyle = editorCellTextStyle(style, cell.format(), header);
        EditorCellTextLayout layout({.hangingListPrefixes = block.list() == DocumentListStyle::none,
                                     .style = cellStyle,
                                     .text = cell.text(),
                                     .textAlign = editorTextAlignFor(block.alignment()),
                                     .textScale = textScale,
                                     .textSpan = editorCellTextSpan(cell.text(), cell.format(), cellStyle),
                                     .width = EditorTableViewportMetrics::cellTextWidthFor(block, textScale)});
        // The height has to be read before dispose() ends the layout's use.
        const double candidate = layout.height() + 2 * EditorTableViewportMetrics::cellVerticalInset +
                                 block.spaceBefore() + block.spaceAfter();
        layout.dispose();
        height = std::max(height, candidate);
        if (height >= EditorTableViewportMetrics::maximumHeight)
            return EditorTableViewportMetrics::maximumHeight;
    }
    return height;
}

} // namespace

double EditorTableViewportMetrics::headerHeightFor(double textScale)
{
    // At scale 1 the line needs 14 * 1.4 + 14 = 33.6, so the minimum of 36 wins; at scale 2 it is
    // 53.2.
    return std::max(minimumHeight, 14 * textScale * 1.4 + 14);
}

double EditorTableViewportMetrics::markerWidthFor(double textScale) { return 14 * textScale * 1.65 + 6; }

double EditorTableViewportMetrics::cellTextWidthFor(const DocumentBlockStyle &block, double textScale)
{
    const double marker = block.list() != DocumentListStyle::none ? markerWidthFor(textScale) : 0;
    // A quoted list cell at scale 1 keeps 204 - 29.1 - 10 = 164.9 px. The floor of 1 keeps the
    // width positive when a large scale makes the marker wider than the column.
    return std::max(1.0, cellTextWidth - marker - (block.quote() ? quoteIndent : 0));
}

double EditorTableViewportMetrics::gridHeightFor(const DocumentTable &table, double textScale,
                                                 const EditorTextStyle &style)
{
    double sum = 0;
    for (qsizetype i = 0; i < table.rows().size(); ++i) {
        sum += measuredRowHeight(table.rows()[i], textScale, style, table.headerRow() && i == 0);
        if (sum >= maximumHeight)
            return maximumHeight;
    }
    // A table with no rows still gets 36 px.
    return std::max(minimumHeight, sum);
}

double EditorTableViewportMetrics::panelHeightFor(const DocumentTable &table, double textScale,
                                                  const EditorTextStyle &style)
{
    return headerHeightFor(textScale) + gridHeightFor(table, textScale, style);
}

} // namespace orvel
