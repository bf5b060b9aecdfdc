#pragma once

#include "domain/document/document_table.h"
#include "editor/layout/editor_page_geometry.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/preparation/editor_layout_preparation.h"
#include "editor/tables/editor_measured_table_layout.h"
#include "editor/viewport/editor_canvas_layout.h"
#include "editor/viewport/editor_paged_layout_measurement_cache.h"
#include "editor/viewport/editor_paged_layout_measurement_snapshot.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class EditorDocumentController;
class EditorViewportLayout;

// Runs job(0) … job(count - 1), each once, perhaps on several threads at once, and returns
// when all have run; a failure is the one of the lowest job that failed.
using EditorLayoutParallelJobs = std::function<void(int count, const std::function<void(int index)> &job)>;

// A table row one of whose band pieces lies in a queried range.
struct EditorPagedTableBandProjection {
    int sourceRowIndex = 0;

    bool operator==(const EditorPagedTableBandProjection &other) const = default;
};

// The A4 mode of a document column: the rows of the continuous strip flowed onto pages
// that stand one below the other on a canvas, centred in the viewport. A pass measures
// every visible row with an owned continuous layout at the printable body width (its text
// cut into visual lines that a page may end between, its table measured as a block of its
// own), paginates the blocks, and then answers the view's questions on the canvas.
//
// A pass is a sequence of small steps: `configure` runs them all at once, while
// `beginPreparation` hands them to a preparation that the frame-budgeted scheduler
// advances, so the pages of a long document are measured while the continuous view stays
// on screen. A finished pass with a measurement context leaves a snapshot for the
// document's measurement cache, so a later layout for unchanged input measures no text.
//
// Queries need a finished pass: they throw StateError "EditorPagedViewportLayout has no
// page plan." before it and after dispose. A failed pass (a page that cannot hold a
// segment, a failed measurement) leaves the layout unusable. UI thread only.
class EditorPagedViewportLayout final : public EditorCanvasLayout {
public:
    explicit EditorPagedViewportLayout(EditorPageGeometry geometry = EditorPageGeometry::a4(),
                                       std::shared_ptr<EditorPagedLayoutMeasurementCache> measurementCache = nullptr);
    ~EditorPagedViewportLayout() override;

    // The style the A4 pages and the PDF are written in.
    static EditorTextStyle documentTextStyle();

    // Runs a whole pass at once, then publishes its measurements. The configuration's
    // width is the viewport's; the rows are measured at the body width. StateError
    // "Cannot configure a staging layout." while a preparation holds the layout.
    void configure(const EditorLayoutConfiguration &configuration) override;
    // The same pass, with the text and the tables of every row it measures measured first
    // by `parallelJobs`, which may run the jobs on several threads at once (each shaping its
    // rows' text in paragraphs of its own); then the rows are placed and paginated in order.
    // The measurements, and so the page plan, are the ones configure makes alone, and a
    // failure is the one the first failing row gives.
    void configure(const EditorLayoutConfiguration &configuration, EditorLayoutParallelJobs parallelJobs);
    // Hands a fresh layout to a preparation of one pass in the document text style (the
    // configuration's base style is not used); nothing is measured before its first step.
    // StateError "Entry preparation requires a fresh staging layout." for a layout that is
    // staging or already has a page plan.
    // Answers a std::unique_ptr<EditorPagedViewportPreparation>.
    static auto beginPreparation(std::unique_ptr<EditorPagedViewportLayout> layout,
                                 const EditorLayoutConfiguration &configuration);
    // Called by the preparation when its last step has run.
    void endStaging() { _staging = false; }
    bool isStaging() const { return _staging; }

    // The controller and revision a cached measurement must belong to.
    void setMeasurementContext(const EditorDocumentController *controller, int revision);
    void setMeasurementCache(std::shared_ptr<EditorPagedLayoutMeasurementCache> cache);
    // Tables to measure in place of rows' own tables (the cell edits the document refused);
    // a change forgets the measured tables.
    void setTableGeometryOverrides(const QHash<int, DocumentTable> &overrides);
    // Stores the last pass's snapshot in the cache, once. StateError "An incomplete A4
    // preparation cannot be cached." while staging or before a pass finished.
    void publishMeasurements();

    const EditorRowList &rows() const override;
    const QList<int> &lineStarts() const override;
    double totalHeight() const override;
    double pageOriginX() const override { return _pageOriginX; }
    // The canvas x at which a measured table's body x = 0 is shown: moved in from the page
    // column by the text's own indent, so a table starts where the text of the rows around
    // it does. The table keeps the body width it was measured at, the measurement the PDF
    // export prints from the margin.
    double tableOriginX() const;
    // 0 for a hidden row, else the canvas top of the row's first text fragment.
    double rowTop(int index) const override;
    // The row of the fragment nearest to the canvas y; a table fragment answers its row.
    int indexAtY(double y) const override;
    // A visible row: its first text fragment, as tall as from there to the bottom of its
    // last one. A hidden row: the source layout's row, 0 tall.
    EditorRowLayout layoutRow(int index) override;
    // What layoutRow answers, with paragraphs of the caller's own that no cache holds (as
    // EditorViewportLayout::detachedRowLayout): a finished pass answers it on several
    // threads at once, each thread shaping its own rows' text.
    EditorRowLayout detachedRowLayout(int index) const;
    bool isRowVisible(int index) const override;
    // One layout per text fragment on the pages that meet the range (60 px above and
    // below it): a row split over two shown pages comes twice, the second without its
    // decorations. Keeps those rows' paragraphs cached while they are painted.
    QList<EditorRowLayout> measureRange(double top, double height) override;
    // The pages are planned from measured rows only; nothing is left to settle.
    bool settleRange(double, double) override { return false; }
    // Drawn on the page where the caret's vertical centre falls, so a caret on a page
    // break shows at the top of the next page.
    QRectF getCaretRect(EditorTextPosition position) override;
    // Resolved among the lines the point's own page shows; a point on a table, in a gap
    // or a margin lands on the nearest line of the row's text.
    EditorTextPosition getPositionForOffset(QPointF point) override;
    void invalidateFontMetrics() override;
    void dispose() override;

    // One visual line down or up in source order, across page breaks, to the point
    // nearest to the canvas x `goalX`; the same position at the document's ends.
    EditorTextPosition moveVertical(EditorTextPosition position, bool down, double goalX);
    // One projection per band piece of a table on the pages that meet the range, table by
    // table in the order they are first met, then page by page.
    QList<EditorPagedTableBandProjection> tableBandsForRange(double top, double height);

    // The measured table of a visible table row, only when it was made for the very table
    // the row now shows. RangeError named "sourceRowIndex" for an index outside the rows.
    std::shared_ptr<const EditorMeasuredTableLayout> measuredTableForRow(int sourceRowIndex) const;

    const EditorPageGeometry &geometry() const { return _geometry; }
    const std::shared_ptr<EditorPagedLayoutMeasurementCache> &measurementCache() const { return _measurementCache; }
    // The plan of the last finished pass; null before it and after dispose.
    const std::shared_ptr<const EditorPagePlan> &pagePlan() const { return _pagePlan; }
    const QList<int> &visibleIndices() const;
    // The owned continuous layout that lays out and caches the row paragraphs.
    const EditorViewportLayout &sourceLayout() const { return *_sourceLayout; }

private:
    class Pass;

    std::function<bool()> _configureSteps(const EditorLayoutConfiguration &configuration,
                                          EditorLayoutParallelJobs parallelJobs = {});
    // Marks a fresh layout staging and answers the steps of its pass.
    static std::function<bool()> _beginStaging(EditorPagedViewportLayout *layout,
                                               const EditorLayoutConfiguration &configuration);
    // The table the pages measure and show for a row: a geometry override with the row's
    // table id, else the row's own table; null for none.
    const DocumentTable *_displayTable(const EditorRow &row) const;
    const EditorPagePlan &_plan() const;
    int _rowAtOffset(int offset) const;
    EditorRowLayout _sourceRow(int index);
    EditorRowLayout _fragment(int index, const EditorPageFragment &fragment, std::optional<double> completeHeight);
    // The source row `s` moved onto its page fragment.
    EditorRowLayout _fragmentOf(const EditorRowLayout &s, const EditorPageFragment &fragment,
                                std::optional<double> completeHeight) const;
    QPointF _nearestCaptionPoint(int rowKey, QPointF point) const;
    const EditorMeasuredTextBlock &_textBlockFor(int rowKey) const;
    // The pages that meet a range widened by 60 px above and below (at least 1 px tall).
    EditorPageRange _pagesAround(double top, double height) const;

    EditorPageGeometry _geometry;
    std::shared_ptr<EditorPagedLayoutMeasurementCache> _measurementCache;
    std::unique_ptr<EditorViewportLayout> _sourceLayout;
    QHash<int, EditorPagedMeasuredText> _textBlocks;
    QHash<int, EditorPagedMeasuredTable> _tables;
    QHash<int, std::optional<QString>> _measuredLabels;
    QHash<int, int> _rowIndexByBlockKey;
    QHash<int, int> _rowIndexByTableKey;
    QHash<int, QHash<int, QList<EditorTablePageBandFragment>>> _tableBandsByPage;
    QSet<int> _visibleRowKeys;
    QHash<int, DocumentTable> _tableGeometryOverrides;
    std::shared_ptr<const EditorPagePlan> _pagePlan;
    std::optional<EditorTextStyle> _baseStyle;
    std::optional<double> _textScale;
    QSet<int> _foldableHeadingKeys;
    double _pageOriginX = 0;
    const EditorDocumentController *_measurementController = nullptr;
    std::optional<int> _measurementRevision;
    std::optional<int> _fontMetricsEpoch;
    // Set when the tables were forgotten or a pass did not finish: the next pass then places
    // every row rather than only the changed ones.
    bool _placeEveryRow = false;
    std::shared_ptr<const EditorPagedLayoutMeasurementSnapshot> _pendingSnapshot;
    bool _staging = false;
};

// The step handle of a paged layout measured a few steps per frame.
using EditorPagedViewportPreparation = EditorLayoutPreparation<EditorPagedViewportLayout>;

inline auto EditorPagedViewportLayout::beginPreparation(std::unique_ptr<EditorPagedViewportLayout> layout,
                                                        const EditorLayoutConfiguration &configuration)
{
    std::function<bool()> steps = _beginStaging(layout.get(), configuration);
    return std::make_unique<EditorPagedViewportPreparation>(std::move(layout), std::move(steps));
}

} // namespace orvel
