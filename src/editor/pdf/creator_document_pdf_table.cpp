/*
 * Draws one measured table onto the PDF pages its page plan spreads it over. The table yields band
 * fragments in canvas coordinates; each is shifted into its page's coordinates and appended to
 * that page's rectangles, lines and text runs. Cell text is laid out again through a cache shared
 * by the whole table, and must match the measured lines before it is drawn. The page list must
 * already hold an entry for every fragment's page index, as none is added here.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_visual_line_preparation.h"
#include "editor/pdf/creator_document_pdf_projection_detail.h"
#include "editor/tables/editor_measured_table_layout.h"

#include <cmath>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace orvel::detail {
namespace {

constexpr QRgb kTableGridColor = 0xFF8B8B8B;
constexpr double kTableGridWidth = 0.7;
constexpr QRgb kHeaderCellColor = 0xFFEEEEEE;
constexpr QRgb kCellQuoteBarColor = 0xFF777777;
constexpr double kCellQuoteBarWidth = 1.5;
constexpr double kCellQuoteBarInset = 3;
// A band edge this close to its page fragment's edge is where the page cut the table.
constexpr double kPageCutTolerance = 0.001;

// Each value once, in the order first given.
void appendOnce(QList<double> &values, double value)
{
    // Compared exactly, so a shared edge merges only when both cells compute the same double:
    // cells 0 to 100 and 100 to 250 with a left margin of 40 give 40, 140 and 290.
    if (!values.contains(value))
        values.append(value);
}

// The cells' text layouts of one table, each made when its first line is drawn.
class TableCellLayouts {
public:
    const EditorCellTextLayout &of(const std::shared_ptr<const EditorTableCellLayout> &cell)
    {
        // Keyed by the cell's address, so the cells must outlive this cache. If making the layout
        // throws, the slot stays null.
        std::unique_ptr<EditorCellTextLayout> &layout = _layouts[cell.get()];
        if (!layout)
            layout = creatorDocumentPdfCellTextLayout(*cell);
        return *layout;
    }

private:
    std::unordered_map<const EditorTableCellLayout *, std::unique_ptr<EditorCellTextLayout>> _layouts;
};

void appendCellMarker(CreatorDocumentPdfPageContent &page, const EditorTableCellLayout &cell,
                      const CreatorDocumentPdfLinePlacement &placement)
{
    // Needs `cell.marker` set. Only the first visual line of the marker is drawn, with the
    // vertical offset and clip of the cell's own first line.
    EditorTextParagraph marker(EditorTextSpan{.text = *cell.marker, .style = cell.style},
                               EditorParagraphOptions{.direction = Qt::LeftToRight});
    marker.layout();
    const EditorVisualLine line = measureEditorVisualLines(marker).first();
    appendCreatorDocumentPdfTextLine(page.textRuns, line, line.range, creatorDocumentPdfMeasuredText(marker), placement);
}

void appendBandFragment(CreatorDocumentPdfPageContent &page, const EditorTablePageBandFragment &piece,
                        const EditorPageGeometry &geometry, TableCellLayouts &cellLayouts)
{
    const double pageTop = geometry.canvasPageRectAt(piece.fragment.pageIndex).top();
    const QRectF body = creatorDocumentPdfPageBody(geometry);
    const double left = geometry.marginLeft();
    // Canvas to page: with the page's top at 1200, a band at 1500 lands at 300.
    const double top = piece.rect.top() - pageTop;
    const double height = piece.rect.height();
    QList<double> verticals;
    for (const EditorTableCellBandFragment &cellPiece : piece.band.cells) {
        const EditorTableCellLayout &cell = *cellPiece.cell;
        const QRectF rect(QPointF(cell.left + left, top), QPointF(cell.left + cell.width + left, top + height));
        appendOnce(verticals, rect.left());
        appendOnce(verticals, rect.right());
        validateCreatorDocumentPdfCellClip(rect, body);
        page.rectangles.append({.rect = rect,
                                .fillColor = piece.row.isHeader ? std::optional<QRgb>(kHeaderCellColor) : std::nullopt,
                                .strokeColor = std::nullopt,
                                .strokeWidth = kTableGridWidth});
        // The bar stops 3 short of both band edges: a band 20 high gets one from 3 to 17. Below a
        // height of 6 the maximum keeps the end from rising above the start.
        if (cell.quote && cell.quoteBarX) {
            const double x = *cell.quoteBarX + left;
            page.lines.append({{x, top + kCellQuoteBarInset},
                               {x, top + std::max(height - kCellQuoteBarInset, kCellQuoteBarInset)},
                               kCellQuoteBarColor,
                               kCellQuoteBarWidth});
        }
        // A band without a line of this cell still gets its ground, edges and quote bar.
        if (!cellPiece.line || !cellPiece.offset || !cellPiece.lineIndex)
            continue;
        const EditorCellTextLayout &layout = cellLayouts.of(cellPiece.cell);
        CreatorDocumentPdfLinePlacement placement{.body = body,
                                                  .xOrigin = cellPiece.offset->x() + left,
                                                  .yOffset = piece.origin.y() + cellPiece.offset->y() - pageTop,
                                                  .clipBounds = rect};
        // One visual line can cover several source ranges; they share one placement, since their
        // boxes are measured in the same layout.
        for (const EditorTextRange &segment : layout.sourceSegmentsForLine(*cellPiece.lineIndex))
            appendCreatorDocumentPdfTextLine(page.textRuns, *cellPiece.line, segment,
                                             creatorDocumentPdfMeasuredText(layout), placement);
        if (*cellPiece.lineIndex == 0 && cell.marker) {
            placement.xOrigin = left + cell.markerX.value_or(cell.textX);
            appendCellMarker(page, cell, placement);
        }
    }
    if (piece.band.cells.isEmpty())
        return;
    for (const double x : std::as_const(verticals))
        page.lines.append({{x, top}, {x, top + height}, kTableGridColor, kTableGridWidth});
    QList<double> horizontals;
    // Inner band edges get no rule. If a three-band row is cut after its second band, the first
    // page closes below that band and the next opens above the third.
    if (piece.band.band == 0 || std::abs(piece.top - piece.fragment.sourceTop) <= kPageCutTolerance)
        appendOnce(horizontals, top);
    if (piece.band.band == piece.row.bands.size() - 1 ||
        std::abs(piece.bottom - piece.fragment.sourceBottom) <= kPageCutTolerance)
        appendOnce(horizontals, top + height);
    // Relies on the band's cells running from left to right.
    const EditorTableCellLayout &first = *piece.band.cells.first().cell;
    const EditorTableCellLayout &last = *piece.band.cells.last().cell;
    for (const double y : std::as_const(horizontals))
        page.lines.append(
            {{first.left + left, y}, {last.left + last.width + left, y}, kTableGridColor, kTableGridWidth});
}

} // namespace

std::unique_ptr<EditorCellTextLayout> creatorDocumentPdfCellTextLayout(const EditorTableCellLayout &cell)
{
    auto layout = std::make_unique<EditorCellTextLayout>(EditorCellTextLayout::Arguments{
        .hangingListPrefixes = cell.cell.format().style().block().list() == DocumentListStyle::none,
        .style = cell.style,
        .text = cell.cell.text(),
        .textAlign = cell.textAlign,
        .textScale = 1.0,
        .textSpan = cell.textSpan,
        .width = cell.textWidth});
    // Line indexes and offsets come from the measurement, so a layout that breaks differently
    // would draw the wrong text at them.
    if (!layout->matchesLines(cell.lines)) {
        layout->dispose();
        throw StateError(u"A table cell diverged from the shared measured line plan."_s);
    }
    return layout;
}

void appendCreatorDocumentPdfTable(QList<CreatorDocumentPdfPageContent> &pages, const EditorMeasuredTableLayout &table,
                                   const EditorPagePlan &plan)
{
    // Outlives the page loop, so a cell split across pages is laid out once.
    TableCellLayouts cellLayouts;
    for (const EditorTablePageBandFragment &piece : table.pageBandFragments(plan))
        appendBandFragment(pages[piece.fragment.pageIndex], piece, plan.geometry(), cellLayouts);
}

} // namespace orvel::detail
