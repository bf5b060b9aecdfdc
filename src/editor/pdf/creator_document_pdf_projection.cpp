#include "editor/pdf/creator_document_pdf_projection.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_measured_text_block.h"
#include "editor/layout/editor_visual_line_preparation.h"
#include "editor/pdf/creator_document_pdf_projection_detail.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using detail::CreatorDocumentPdfLinePlacement;
using detail::CreatorDocumentPdfPageContent;

constexpr QRgb kQuoteBarColor = 0xFF777777;
constexpr double kQuoteBarWidth = 1.5;
constexpr double kMinimumQuoteBarHeight = 16;
constexpr QRgb kTodoBoxColor = 0xFF8B8B8B;
constexpr double kTodoBoxWidth = 1;
constexpr QRgb kCheckMarkColor = 0xFF777777;
constexpr double kCheckMarkWidth = 1.4;

// One column on its pages: the paged layout it was laid out with and what each page shows.
class PdfColumnProjection {
public:
    PdfColumnProjection(EditorPagedViewportLayout &layout, const EditorPagePlan &plan)
        : _layout(layout), _plan(plan), _geometry(plan.geometry()),
          _body(detail::creatorDocumentPdfPageBody(_geometry)), _pages(plan.pages().size())
    {
    }

    void appendRow(int index)
    {
        const EditorRowLayout row = _layout.layoutRow(index);
        const std::span<const EditorPageFragment> fragments = _plan.fragmentsForBlock(row.row.key());
        _appendText(row, fragments);
        _appendDecorations(row, fragments);
        if (row.row.table()) {
            const std::shared_ptr<const EditorMeasuredTableLayout> table = _layout.measuredTableForRow(index);
            if (!table)
                throw StateError(u"A table row was omitted from the PDF page plan."_s);
            detail::appendCreatorDocumentPdfTable(_pages, *table, _plan);
        }
    }

    QList<CreatorDocumentPdfPage> pages() const
    {
        QList<CreatorDocumentPdfPage> pages;
        pages.reserve(_pages.size());
        for (const CreatorDocumentPdfPageContent &page : _pages)
            pages.append(page.freeze());
        return pages;
    }

private:
    double _pageTop(int pageIndex) const { return _geometry.canvasPageRectAt(pageIndex).top(); }

    // The row's lines cut at the page breaks exactly as the editor's pages cut them.
    void _appendText(const EditorRowLayout &row, std::span<const EditorPageFragment> fragments)
    {
        const EditorTextParagraph &painter = *row.painter;
        const QList<EditorVisualLine> lines = measureEditorVisualLines(painter);
        const double topInset = row.textTop - row.top;
        const double bottomInset = std::max(0.0, fragments.back().sourceBottom - topInset - lines.last().bottom);
        const EditorMeasuredTextBlock block = EditorMeasuredTextBlock::fromVisualLines(
            row.row.key(), lines, topInset, row.textLeft - _geometry.marginLeft(), bottomInset);
        const detail::CreatorDocumentPdfMeasuredText text = detail::creatorDocumentPdfMeasuredText(painter);
        for (const EditorTextPageFragment &fragment : block.fragments(_plan)) {
            const int page = fragment.fragment.pageIndex;
            const CreatorDocumentPdfLinePlacement placement{
                .body = _body, .xOrigin = row.textLeft, .yOffset = fragment.origin.y() - _pageTop(page)};
            for (const EditorVisualLine &line : block.lines()) {
                if (line.range.start >= fragment.range.start && line.range.end <= fragment.range.end)
                    detail::appendCreatorDocumentPdfTextLine(_pages[page].textRuns, line, line.range, text, placement);
            }
        }
    }

    void _appendDecorations(const EditorRowLayout &row, std::span<const EditorPageFragment> fragments)
    {
        if (row.quoteBarRect)
            _appendQuoteBar(row, fragments);
        const EditorPageFragment &first = fragments.front();
        if (first.sourceTop != 0)
            return;
        CreatorDocumentPdfPageContent &page = _pages[first.pageIndex];
        const double pageTop = _pageTop(first.pageIndex);
        if (row.row.isTodo() && row.checkboxRect) {
            const QRectF box = row.checkboxRect->translated(0, -pageTop);
            page.rectangles.append(
                {.rect = box, .fillColor = std::nullopt, .strokeColor = kTodoBoxColor, .strokeWidth = kTodoBoxWidth});
            if (row.row.isCompleted()) {
                const QPointF start(box.left() + 2, box.center().y());
                const QPointF corner(box.left() + 0.42 * box.width(), box.bottom() - 2);
                const QPointF end(box.right() - 2, box.top() + 2);
                page.lines.append({start, corner, kCheckMarkColor, kCheckMarkWidth});
                page.lines.append({corner, end, kCheckMarkColor, kCheckMarkWidth});
            }
        }
        if (row.markerPainter && row.markerOffset) {
            const EditorTextParagraph &marker = *row.markerPainter;
            const EditorVisualLine line = measureEditorVisualLines(marker).first();
            detail::appendCreatorDocumentPdfTextLine(
                page.textRuns, line, line.range, detail::creatorDocumentPdfMeasuredText(marker),
                {.body = _body, .xOrigin = row.markerOffset->x(), .yOffset = row.markerOffset->y() - pageTop});
        }
    }

    // The bar spans the row's text (at least 16 px) in the row's own offsets; each page shows
    // its share of it.
    void _appendQuoteBar(const EditorRowLayout &row, std::span<const EditorPageFragment> fragments)
    {
        const EditorPageFragment &first = fragments.front();
        const double barStart = first.sourceTop + row.quoteBarRect->top() - first.canvasRect.top();
        const double barEnd = barStart + std::max(row.painter->height(), kMinimumQuoteBarHeight);
        const double x = row.quoteBarRect->left();
        for (const EditorPageFragment &fragment : fragments) {
            const double from = std::max(fragment.sourceTop, barStart);
            const double to = std::min(fragment.sourceBottom, barEnd);
            if (!(to > from))
                continue;
            const double top = fragment.canvasRect.top() - _pageTop(fragment.pageIndex);
            _pages[fragment.pageIndex].lines.append({{x, top + from - fragment.sourceTop},
                                                     {x, top + to - fragment.sourceTop},
                                                     kQuoteBarColor,
                                                     kQuoteBarWidth});
        }
    }

    EditorPagedViewportLayout &_layout;
    const EditorPagePlan &_plan;
    const EditorPageGeometry &_geometry;
    const QRectF _body;
    QList<CreatorDocumentPdfPageContent> _pages;
};

QList<CreatorDocumentPdfPage> projectColumn(const CreatorDocumentExportColumn &column)
{
    const EditorDocumentController controller(column.blocks());
    const EditorPageGeometry &geometry = EditorPageGeometry::a4();
    EditorPagedViewportLayout layout(geometry);
    // Nothing folded or hidden: a folded section is printed.
    layout.configure(EditorLayoutConfiguration{.rows = controller.rowList(),
                                               .lineStarts = controller.lineStartList(),
                                               .baseStyle = EditorPagedViewportLayout::documentTextStyle(),
                                               .textScale = 1.0,
                                               .width = geometry.pageWidth()});
    const std::shared_ptr<const EditorPagePlan> plan = layout.pagePlan();
    PdfColumnProjection projection(layout, *plan);
    for (int index = 0; index < controller.rows().size(); ++index)
        projection.appendRow(index);
    return projection.pages();
}

} // namespace

CreatorDocumentPdfLayout projectCreatorDocumentPdfLayout(const QList<CreatorDocumentExportColumn> &columns)
{
    QList<CreatorDocumentPdfPage> pages;
    for (const CreatorDocumentExportColumn &column : creatorDocumentExportColumnsInOrder(columns))
        pages += projectColumn(column);
    return CreatorDocumentPdfLayout(std::move(pages));
}

} // namespace orvel
