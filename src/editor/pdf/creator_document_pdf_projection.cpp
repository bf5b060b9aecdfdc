#include "editor/pdf/creator_document_pdf_projection.h"

#include "core/errors/errors.h"
#include "core/utils/indexed_jobs.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_measured_text_block.h"
#include "editor/layout/editor_visual_line_preparation.h"
#include "editor/pdf/creator_document_pdf_projection_detail.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <QThread>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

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
constexpr qsizetype kRunsPerThread = 4;

// Rows of one column on its pages: the paged layout they were laid out with and what they
// add to each page. Only reads the layout, so rows of one column may be projected on several
// threads at once, each into a projection of its own.
class PdfColumnProjection {
public:
    PdfColumnProjection(const EditorPagedViewportLayout &layout, const EditorPagePlan &plan)
        : _layout(layout), _plan(plan), _geometry(plan.geometry()),
          _body(detail::creatorDocumentPdfPageBody(_geometry)), _pages(plan.pages().size())
    {
    }

    void appendRow(int index)
    {
        // Paragraphs of this thread's own: Qt's text layouts are reentrant, not shared.
        const EditorRowLayout row = _layout.detachedRowLayout(index);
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

    // What the rows put on page `index`, handed over.
    CreatorDocumentPdfPageContent takePage(qsizetype index) { return std::move(_pages[index]); }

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

    const EditorPagedViewportLayout &_layout;
    const EditorPagePlan &_plan;
    const EditorPageGeometry &_geometry;
    const QRectF _body;
    QList<CreatorDocumentPdfPageContent> _pages;
};

// A run of consecutive rows: [first, end), and the page its first row starts on.
struct PdfRowRun {
    int first = 0;
    int end = 0;
    qsizetype firstPage = 0;
};

// The rows of a column in runs of consecutive rows whose first lines stand on the same few
// pages: a few runs per thread, so a thread that finishes early takes another.
QList<PdfRowRun> rowRunsByPage(const EditorPagedViewportLayout &layout, const EditorPagePlan &plan, int threads)
{
    const EditorRowList &rows = layout.rows();
    const qsizetype pages = plan.pages().size();
    const qsizetype pagesPerRun = std::max<qsizetype>(1, pages / (qsizetype(threads) * kRunsPerThread));
    QList<PdfRowRun> runs;
    int start = 0;
    qsizetype startPage = 0;
    qsizetype runEndPage = pagesPerRun;
    for (int index = 0; index < rows.size(); ++index) {
        if (!layout.isRowVisible(index))
            continue;
        const int page = plan.fragmentsForBlock(rows[index].key()).front().pageIndex;
        if (page >= runEndPage) {
            if (index > start)
                runs.append({start, index, startPage});
            start = index;
            startPage = page;
            runEndPage = (page / pagesPerRun + 1) * pagesPerRun;
        }
    }
    runs.append({start, static_cast<int>(rows.size()), startPage});
    return runs;
}

// Hands a column's pages over as its runs of rows finish. A row never puts anything on a page
// before the one it starts on, so a page is complete once every run that starts on or before
// it has finished; its content is then the shares of those runs joined in row order, as one
// pass over the rows in order would have listed it.
class PdfColumnPageRelease {
public:
    PdfColumnPageRelease(std::vector<std::optional<PdfColumnProjection>> &projections, const QList<PdfRowRun> &runs,
                         qsizetype pageCount, qsizetype firstIndex, const CreatorDocumentPdfPageSink &sink)
        : _projections(projections), _runs(runs), _pageCount(pageCount), _firstIndex(firstIndex), _sink(sink),
          _finished(static_cast<std::size_t>(runs.size()), false)
    {
    }

    void runFinished(int run)
    {
        QList<std::pair<qsizetype, CreatorDocumentPdfPage>> complete;
        {
            const std::lock_guard lock(_mutex);
            _finished[static_cast<std::size_t>(run)] = true;
            while (_frontier < _runs.size() && _finished[static_cast<std::size_t>(_frontier)])
                ++_frontier;
            const qsizetype end = _frontier < _runs.size() ? _runs[_frontier].firstPage : _pageCount;
            for (; _released < end; ++_released)
                complete.append({_firstIndex + _released, _joinedPage(_released)});
        }
        for (auto &[index, page] : complete)
            _sink(index, std::move(page));
    }

private:
    CreatorDocumentPdfPage _joinedPage(qsizetype page)
    {
        CreatorDocumentPdfPageContent joined;
        for (qsizetype run = 0; run < _frontier && _runs[run].firstPage <= page; ++run) {
            CreatorDocumentPdfPageContent share = (*_projections[static_cast<std::size_t>(run)]).takePage(page);
            joined.textRuns.append(std::move(share.textRuns));
            joined.lines.append(std::move(share.lines));
            joined.rectangles.append(std::move(share.rectangles));
        }
        return joined.freeze();
    }

    std::vector<std::optional<PdfColumnProjection>> &_projections;
    const QList<PdfRowRun> &_runs;
    const qsizetype _pageCount;
    const qsizetype _firstIndex;
    const CreatorDocumentPdfPageSink &_sink;
    std::mutex _mutex;
    std::vector<bool> _finished;
    qsizetype _frontier = 0;
    qsizetype _released = 0;
};

// Projects one column and hands its pages to `sink`, numbered from `firstIndex`; returns how many.
qsizetype projectColumn(const CreatorDocumentExportColumn &column, WorkerPool *helperPool, int helpers,
                        qsizetype firstIndex, const CreatorDocumentPdfPageSink &sink)
{
    const EditorDocumentController controller(column.blocks());
    const EditorPageGeometry &geometry = EditorPageGeometry::a4();
    EditorPagedViewportLayout layout(geometry);
    // Nothing folded or hidden: a folded section is printed. The rows are measured side by
    // side; the pages break where the rows before them end, so they are placed in order.
    const int threads = helperPool ? std::max(helpers, 0) + 1 : 1;
    const EditorLayoutConfiguration configuration{.rows = controller.rowList(),
                                                  .lineStarts = controller.lineStartList(),
                                                  .baseStyle = EditorPagedViewportLayout::documentTextStyle(),
                                                  .textScale = 1.0,
                                                  .width = geometry.pageWidth()};
    if (threads > 1)
        layout.configure(configuration, [helperPool, helpers](int count, const std::function<void(int)> &job) {
            runIndexedJobs(count, helperPool, helpers, job);
        });
    else
        layout.configure(configuration);
    const std::shared_ptr<const EditorPagePlan> plan = layout.pagePlan();
    // Then the text of each run of rows is shaped again and cut at the page breaks, on
    // several threads at once; each page is handed over once the runs that reach it are done.
    // Alone, the calling thread projects every row in one run.
    const QList<PdfRowRun> runs = threads > 1 ? rowRunsByPage(layout, *plan, threads)
                                              : QList<PdfRowRun>{{0, int(layout.rows().size()), 0}};
    std::vector<std::optional<PdfColumnProjection>> projections(static_cast<std::size_t>(runs.size()));
    PdfColumnPageRelease release(projections, runs, plan->pages().size(), firstIndex, sink);
    runIndexedJobs(static_cast<int>(runs.size()), helperPool, threads - 1, [&](int run) {
        PdfColumnProjection &projection = projections[static_cast<std::size_t>(run)].emplace(layout, *plan);
        for (int index = runs[run].first; index < runs[run].end; ++index)
            projection.appendRow(index);
        release.runFinished(run);
    });
    return plan->pages().size();
}

} // namespace

int creatorDocumentPdfHelpers() { return std::max(QThread::idealThreadCount() - 1, 0); }

qsizetype streamCreatorDocumentPdfPages(const QList<CreatorDocumentExportColumn> &columns, WorkerPool *helperPool,
                                        int helpers, const CreatorDocumentPdfPageSink &sink)
{
    qsizetype pages = 0;
    for (const CreatorDocumentExportColumn &column : creatorDocumentExportColumnsInOrder(columns))
        pages += projectColumn(column, helperPool, helpers, pages, sink);
    return pages;
}

CreatorDocumentPdfLayout projectCreatorDocumentPdfLayout(const QList<CreatorDocumentExportColumn> &columns,
                                                         WorkerPool *helperPool, int helpers)
{
    std::mutex mutex;
    std::map<qsizetype, CreatorDocumentPdfPage> handed;
    streamCreatorDocumentPdfPages(columns, helperPool, helpers, [&](qsizetype index, CreatorDocumentPdfPage page) {
        const std::lock_guard lock(mutex);
        handed.emplace(index, std::move(page));
    });
    QList<CreatorDocumentPdfPage> pages;
    pages.reserve(static_cast<qsizetype>(handed.size()));
    for (auto &[index, page] : handed)
        pages.append(std::move(page));
    return CreatorDocumentPdfLayout(std::move(pages));
}

} // namespace orvel
