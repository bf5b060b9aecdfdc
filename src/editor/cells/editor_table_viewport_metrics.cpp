#include "editor/cells/editor_table_viewport_metrics.h"

#include "domain/document/document_table.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_cell_text_style.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr double kCellVerticalPadding = 16;
constexpr double kQuoteIndent = 10;

double measuredRowHeight(const DocumentTableRow &row, double textScale, const EditorTextStyle &style, bool header)
{
    double height = EditorTableViewportMetrics::minimumHeight;
    for (const DocumentTableCell &cell : row.cells()) {
        const DocumentBlockStyle &block = cell.format().style().block();
        const EditorTextStyle cellStyle = editorCellTextStyle(style, cell.format(), header);
        const bool listed = block.list() != DocumentListStyle::none;
        const double markerWidth = listed ? 14 * textScale * 1.65 + 6 : 0;
        const double textWidth =
            std::max(1.0, EditorTableViewportMetrics::cellTextWidth - markerWidth - (block.quote() ? kQuoteIndent : 0));
        EditorCellTextLayout layout({.hangingListPrefixes = !listed,
                                     .style = cellStyle,
                                     .text = cell.text(),
                                     .textAlign = editorTextAlignFor(block.alignment()),
                                     .textScale = textScale,
                                     .textSpan = editorCellTextSpan(cell.text(), cell.format(), cellStyle),
                                     .width = textWidth});
        const double candidate = layout.height() + kCellVerticalPadding + block.spaceBefore() + block.spaceAfter();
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
    return std::max(minimumHeight, 14 * textScale * 1.4 + 14);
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
    return std::max(minimumHeight, sum);
}

double EditorTableViewportMetrics::panelHeightFor(const DocumentTable &table, double textScale,
                                                  const EditorTextStyle &style)
{
    return headerHeightFor(textScale) + gridHeightFor(table, textScale, style);
}

} // namespace orvel
