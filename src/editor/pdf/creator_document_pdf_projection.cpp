#include "editor/pdf/creator_document_pdf_projection.h"

#include "core/errors/errors.h"
#include "core/utils/indexed_jobs.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_font_metrics_memo.h"
#include "editor/layout/editor_measured_text_block.h"
#include "editor/layout/editor_visual_line_preparation.h"
#include "editor/pdf/creator_document_pdf_projection_detail.h"
#include "editor/tables/editor_measured_table_layout.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <QThread>
#include <algorithm>
#include <map>
#include <memory>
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
// A column of this many blocks (some ten pages) or more is laid out in stages; a shorter one is
// measured before its first page could be drawn from a first stage.
constexpr int kStagedLayoutMinimumBlocks = 200;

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

int firstPageOfRow(const EditorPagedViewportLayout &layout, const EditorPagePlan &plan, int index)
{
    return plan.fragmentsForBlock(layout.rows()[index].key()).front().pageIndex;
}

// A table row's table is a block of its own after the row's.
int lastPageOfRow(const EditorPagedViewportLayout &layout, const EditorPagePlan &plan, int index)
{
    const int last = plan.fragmentsForBlock(layout.rows()[index].key()).back().pageIndex;
    const std::shared_ptr<const EditorMeasuredTableLayout> table = layout.measuredTableForRow(index);
    return table ? std::max(last, plan.fragmentsForBlock(table->blockKey()).back().pageIndex) : last;
}

// The rows [first, end) in runs of consecutive rows whose first lines stand on the same few of
// the pages [firstPage, endPage): a few runs per thread, so a thread that finishes early takes
// another. The drawing waits for page `firstPage` first, so the rows that start on it (or
// before it) are cut into one short run per thread, projected side by side.
QList<PdfRowRun> rowRunsByPage(const EditorPagedViewportLayout &layout, const EditorPagePlan &plan, int threads,
                               int first, int end, qsizetype firstPage, qsizetype endPage)
{
    const qsizetype pagesPerRun =
        std::max<qsizetype>(1, (endPage - firstPage) / (qsizetype(threads) * kRunsPerThread));
    std::vector<int> visible;
    std::vector<qsizetype> startPages;
    for (int index = first; index < end; ++index) {
        if (layout.isRowVisible(index)) {
            visible.push_back(index);
            startPages.push_back(firstPageOfRow(layout, plan, index));
        }
    }
    const auto onFirstPage = std::upper_bound(startPages.begin(), startPages.end(), firstPage) - startPages.begin();
    const std::ptrdiff_t rowsPerFirstRun = std::max<std::ptrdiff_t>(1, (onFirstPage + threads - 1) / threads);
    QList<PdfRowRun> runs;
    qsizetype runEndPage = 0;
    for (std::ptrdiff_t row = 0; row < std::ssize(visible); ++row) {
        const qsizetype page = startPages[static_cast<std::size_t>(row)];
        const bool split = row < onFirstPage;
        if (row > 0 && (split ? row % rowsPerFirstRun != 0 : page < runEndPage))
            continue;
        if (!runs.isEmpty())
            runs.last().end = visible[static_cast<std::size_t>(row)];
        runs.append({row == 0 ? first : visible[static_cast<std::size_t>(row)], end, page});
        runEndPage = page <= firstPage ? firstPage + 1 : (page / pagesPerRun + 1) * pagesPerRun;
    }
    if (runs.isEmpty() && end > first)
        runs.append({first, end, firstPage});
    return runs;
}

// Hands the pages [firstPage, endPage) of a column over as its runs of rows finish. A row never
// puts anything on a page before the one it starts on, so a page is complete once every run
// that starts on or before it has finished; its content is then the shares of those runs joined
// in row order, as one pass over the rows in order would have listed it. The runs hold every
// row that reaches those pages.
class PdfColumnPageRelease {
public:
    PdfColumnPageRelease(std::vector<std::optional<PdfColumnProjection>> &projections, const QList<PdfRowRun> &runs,
                         qsizetype firstPage, qsizetype endPage, qsizetype firstIndex,
                         const CreatorDocumentPdfPageSink &sink)
        : _projections(projections), _runs(runs), _endPage(endPage), _firstIndex(firstIndex), _sink(sink),
          _finished(static_cast<std::size_t>(runs.size()), false), _released(firstPage)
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
            const qsizetype end = _frontier < _runs.size() ? std::min(_runs[_frontier].firstPage, _endPage) : _endPage;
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
    const qsizetype _endPage;
    const qsizetype _firstIndex;
    const CreatorDocumentPdfPageSink &_sink;
    std::mutex _mutex;
    std::vector<bool> _finished;
    qsizetype _frontier = 0;
    qsizetype _released;
};

// A column's first blocks laid out on the editor's pages, measured on the calling thread and on
// up to `helpers` threads beside it. Nothing folded or hidden: a folded section is printed. The
// pages break where the rows before them end, so the rows are placed in order.
class PdfColumnLayout {
public:
    PdfColumnLayout(const QList<CreatorIdeaDocumentBlock> &blocks, WorkerPool *helperPool, int helpers)
        : _helperPool(helperPool), _helpers(helpers), _layout(EditorPageGeometry::a4())
    {
        _layOut(blocks);
    }

    // Lays out more of the column's first blocks, measuring only the rows added, as the editor
    // does after an edit. Whether the rows laid out before are unchanged and the pages [0, kept)
    // stand as they stood: the pages are filled greedily and never looked back at, so rows
    // added after could not change them.
    bool extend(const QList<CreatorIdeaDocumentBlock> &blocks, qsizetype kept)
    {
        const std::shared_ptr<const EditorPagePlan> before = _plan;
        const std::unique_ptr<const EditorDocumentController> previous = std::move(_controller);
        _layOut(blocks);
        const EditorRowList &rowsBefore = *previous->rowList();
        if (rowsBefore.size() > _layout.rows().size() || kept > before->pages().size() || kept > pageCount())
            return false;
        for (qsizetype row = 0; row < rowsBefore.size(); ++row)
            if (!(rowsBefore[row] == _layout.rows()[row]))
                return false;
        for (qsizetype page = 0; page < kept; ++page) {
            const EditorPage &now = _plan->pages()[page];
            const EditorPage &then = before->pages()[page];
            if (now.canvasRect != then.canvasRect || now.fragments != then.fragments)
                return false;
        }
        return true;
    }

    const EditorPagedViewportLayout &layout() const { return _layout; }
    const EditorFontMetricsMemo &fontMetrics() const { return _fontMetrics; }
    const EditorPagePlan &plan() const { return *_plan; }
    int rowCount() const { return static_cast<int>(_layout.rows().size()); }
    qsizetype pageCount() const { return _plan->pages().size(); }

    // The first row with a share of page `page` or a later one.
    int firstRowReaching(qsizetype page) const
    {
        int row = 0;
        while (row < rowCount() && (!_layout.isRowVisible(row) || lastPageOfRow(_layout, *_plan, row) < page))
            ++row;
        return row;
    }

    // How many of the first rows start before page `page`.
    int rowsStartingBefore(qsizetype page) const
    {
        int row = 0;
        while (row < rowCount() && (!_layout.isRowVisible(row) || firstPageOfRow(_layout, *_plan, row) < page))
            ++row;
        return row;
    }

    // The pages before the one the last row starts on, which no row added after could reach.
    qsizetype pagesBeforeLastRow() const
    {
        for (int row = rowCount() - 1; row >= 0; --row)
            if (_layout.isRowVisible(row))
                return firstPageOfRow(_layout, *_plan, row);
        return 0;
    }

private:
    void _layOut(const QList<CreatorIdeaDocumentBlock> &blocks)
    {
        _controller = std::make_unique<const EditorDocumentController>(blocks);
        const EditorLayoutConfiguration configuration{.rows = _controller->rowList(),
                                                      .lineStarts = _controller->lineStartList(),
                                                      .baseStyle = EditorPagedViewportLayout::documentTextStyle(),
                                                      .textScale = 1.0,
                                                      .width = EditorPageGeometry::a4().pageWidth()};
        if (_helperPool && _helpers > 0)
            _layout.configure(configuration, [this](int count, const std::function<void(int)> &job) {
                runIndexedJobs(count, _helperPool, _helpers, [this, &job](int row) {
                    const EditorFontMetricsMemo::Use use(_fontMetrics);
                    job(row);
                });
            });
        else
            _layout.configure(configuration);
        _plan = _layout.pagePlan();
    }

    WorkerPool *const _helperPool;
    const int _helpers;
    // The fonts stay as they are while a column is projected: every thread that measures or
    // projects its rows reads each font's metrics once.
    const EditorFontMetricsMemo _fontMetrics;
    std::unique_ptr<const EditorDocumentController> _controller;
    EditorPagedViewportLayout _layout;
    std::shared_ptr<const EditorPagePlan> _plan;
};

// The rows [first, end) of `column` projected in runs, side by side, and the pages
// [firstPage, endPage) handed to `sink` as they are complete.
void projectColumnPages(const PdfColumnLayout &column, WorkerPool *helperPool, int threads, int first, int end,
                        qsizetype firstPage, qsizetype endPage, qsizetype firstIndex,
                        const CreatorDocumentPdfPageSink &sink)
{
    // Alone, the calling thread projects every row in one run.
    const QList<PdfRowRun> runs =
        threads > 1 ? rowRunsByPage(column.layout(), column.plan(), threads, first, end, firstPage, endPage)
                    : QList<PdfRowRun>{{first, end, firstPage}};
    std::vector<std::optional<PdfColumnProjection>> projections(static_cast<std::size_t>(runs.size()));
    PdfColumnPageRelease release(projections, runs, firstPage, endPage, firstIndex, sink);
    runIndexedJobs(static_cast<int>(runs.size()), helperPool, threads - 1, [&](int run) {
        const EditorFontMetricsMemo::Use use(column.fontMetrics());
        PdfColumnProjection &projection =
            projections[static_cast<std::size_t>(run)].emplace(column.layout(), column.plan());
        for (int index = runs[run].first; index < runs[run].end; ++index)
            projection.appendRow(index);
        release.runFinished(run);
    });
}

// Projects one column and hands its pages to `sink`, numbered from `firstIndex`; returns how many.
// With threads beside the caller, a long column is laid out in stages, each a longer run of its
// first blocks and the last all of them, each stage measuring only the rows it adds: the pages a
// stage has completed are projected and handed over before the next is measured, so the drawing
// of the file starts long before the whole column is measured. Each stage's plan must begin with
// the pages handed over before it: StateError "The first pages of a PDF column differ from the
// whole column's." otherwise. A row refused on an early page fails the projection only once the
// whole column is laid out, so a failure of the layout still comes first.
qsizetype projectColumn(const CreatorDocumentExportColumn &column, WorkerPool *helperPool, int helpers,
                        qsizetype firstIndex, const CreatorDocumentPdfPageSink &sink)
{
    const int threads = helperPool ? std::max(helpers, 0) + 1 : 1;
    const int blocks = static_cast<int>(column.blocks().size());
    const QList<int> stages = threads > 1 ? creatorDocumentPdfLayoutStages(blocks) : QList<int>{blocks};
    PdfColumnLayout layout(column.blocks().mid(0, stages.first()), helperPool, threads - 1);
    qsizetype handed = 0;
    for (qsizetype stage = 1; stage < stages.size(); ++stage) {
        const qsizetype complete = layout.pagesBeforeLastRow();
        if (complete > handed) {
            try {
                projectColumnPages(layout, helperPool, threads, layout.firstRowReaching(handed),
                                   layout.rowsStartingBefore(complete), handed, complete, firstIndex, sink);
            } catch (...) {
                layout.extend(column.blocks(), 0);
                throw;
            }
            handed = complete;
        }
        if (!layout.extend(column.blocks().mid(0, stages[stage]), handed))
            throw StateError(u"The first pages of a PDF column differ from the whole column's."_s);
    }
    projectColumnPages(layout, helperPool, threads, layout.firstRowReaching(handed), layout.rowCount(), handed,
                       layout.pageCount(), firstIndex, sink);
    return layout.pageCount();
}

} // namespace

int creatorDocumentPdfHelpers() { return std::max(QThread::idealThreadCount() - 1, 0); }

QList<int> creatorDocumentPdfLayoutStages(int blocks)
{
    if (blocks < kStagedLayoutMinimumBlocks)
        return {blocks};
    return {blocks / 8, blocks / 4, blocks / 2, blocks};
}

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
