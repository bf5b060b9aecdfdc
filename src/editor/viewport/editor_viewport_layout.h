#pragma once

#include "editor/layout/editor_visual_line.h"
#include "editor/viewport/editor_canvas_layout.h"
#include "editor/viewport/editor_recency_map.h"
#include "editor/viewport/editor_table_identity.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvel {

// The continuous strip of one document column: every row one paragraph with its
// decorations (list marker, to-do box, quote bar, indentation guides, fold button, and the
// panel of a table), one below the other. Built for documents of thousands of rows: a row
// is laid out only when something asks for it and until then carries an estimated height;
// laid-out paragraphs live in a bounded cache keyed by row key, so they survive insertions
// and deletions, and a configure keeps the paragraph and measured height of every row
// whose inputs did not change, so a keystroke lays out again only the row it changed.
//
// Configured for page measurement, it is the source layout of the A4 pages: tables are
// left out of row heights, and row tops are rebuilt once when the measurement finishes.
//
// Failures are StateError "EditorViewportLayout is disposed." after dispose and
// "EditorViewportLayout must be configured first." for a row query before the first
// configure; a bad row index is a RangeError named "index". UI thread only.
class EditorViewportLayout final : public EditorCanvasLayout {
public:
    // Counted in paragraphs (a row with a list marker holds two); more only while more
    // are protected.
    static constexpr int kPainterCacheCapacity = 128;
    static constexpr int kTableHeightCapacity = 32;
    // Where the text of a row at the first level starts, from the strip's (or the page
    // body's) left edge.
    static constexpr double kMinimumTextIndent = 16;

    // `overscanRows` are laid out above and below the rows a range measurement shows.
    explicit EditorViewportLayout(int overscanRows = 8);
    ~EditorViewportLayout() override;

    // ArgumentError on "lineStarts" when their count differs from the rows' or they are
    // negative or decreasing; a failed configure changes nothing.
    void configure(const EditorLayoutConfiguration &configuration) override;

    const EditorRowList &rows() const override { return *_rows; }
    const QList<int> &lineStarts() const override { return *_lineStarts; }
    double totalHeight() const override { return _prefixHeights.last(); }
    double pageOriginX() const override { return 0; }
    double rowTop(int index) const override;
    int indexAtY(double y) const override;
    EditorRowLayout layoutRow(int index) override;
    // The row as layoutRow answers it, with paragraphs of its own that the cache never
    // holds; nothing in the layout changes, so several threads may ask at once while
    // nothing configures it. The rows' heights must be measured already (as after a page
    // measurement), since the tops are read as they stand.
    EditorRowLayout detachedRowLayout(int index) const;
    // Takes `height`, measured from a detached layout of the row, as layoutRow would have.
    void recordMeasuredHeight(int index, double height);
    bool isRowVisible(int index) const override;
    QList<EditorRowLayout> measureRange(double top, double height) override;
    bool settleRange(double top, double height) override;
    QRectF getCaretRect(EditorTextPosition position) override;
    EditorTextPosition getPositionForOffset(QPointF point) override;
    void invalidateFontMetrics() override;
    // Disposes every cached paragraph; a second call does nothing.
    void dispose() override;

    int overscanRows() const { return _overscanRows; }
    bool isConfigured() const { return _configured; }
    bool isDisposed() const { return _disposed; }
    double width() const { return _width; }
    const EditorTextStyle &baseStyle() const { return _baseStyle; }
    double textScale() const { return _textScale; }
    const std::shared_ptr<const EditorRowList> &rowList() const { return _rows; }
    const std::shared_ptr<const QList<int>> &lineStartList() const { return _lineStarts; }
    const QSet<int> &hiddenRowKeys() const { return _hiddenRowKeys; }
    const QSet<int> &foldableHeadingKeys() const { return _foldableHeadingKeys; }
    // The indices of the rows folding does not hide, ascending.
    const QList<int> &visibleIndices() const { return _visibleIndices; }
    // "1.", "2." or "•" for a list row; none otherwise.
    std::optional<QString> markerLabel(int rowKey) const;
    // Whether the row's height comes from a layout of the row rather than an estimate.
    bool isRowHeightMeasured(int index) const;
    // The row holding a document offset: the last row starting at or before it, clamped
    // to the rows (a negative offset is the first row's); -1 without rows.
    int rowIndexForTextOffset(int offset) const;

    // The inner layout of the A4 pages: configures with tables left out of every height
    // and row tops held back until finishPageMeasurement; `skipEstimates` starts every
    // row at height 0 instead of its estimate (nothing reads the tops before the end).
    void configureForPageMeasurement(const EditorLayoutConfiguration &configuration, bool skipEstimates);
    void finishPageMeasurement();
    // Whether the last configure started its rows at height 0 rather than at their estimates.
    bool skipsEstimates() const { return _skipEstimates; }
    bool isPageMeasurement() const { return _pageMeasurement; }
    bool isMeasuringPages() const { return _measuringPages; }

    // Runs `function` with row top rebuilds held back, and rebuilds once after it (also
    // when it throws).
    void withDeferredPrefixUpdates(const std::function<void()> &function);
    // The rows whose paragraphs eviction must keep; replaces the protected set and
    // evicts nothing by itself.
    void protectVisibleRowKeys(const QSet<int> &rowKeys);
    const QSet<int> &protectedRowKeys() const { return _protectedRowKeys; }

    // Builds (or touches) the paragraph of a visible row without measuring its height.
    void precacheRow(int index);
    // The rows worth building ahead of a scroll: up to 8 rows below and 8 above the
    // visible range, nearest first, alternating, without the rows already cached.
    QList<int> warmupRows(double top, double height) const;
    // The rows a measureRange of the window would lay out, read from the heights as they
    // stand (estimates included) and without the rows already cached: what to build ahead of
    // a jump there.
    QList<int> windowRowsToBuild(double top, double height) const;
    // The visual lines of the row's paragraph, measured once per cached paragraph.
    QList<EditorVisualLine> visualLinesForRow(int index);
    // Keeps lines measured elsewhere from the row's cached paragraph with it, so
    // visualLinesForRow answers them. StateError "Cannot retain lines for an evicted
    // painter." when `paragraph` is no longer the row's cached paragraph.
    void retainVisualLines(int rowKey, const EditorTextParagraph *paragraph, QList<EditorVisualLine> lines);

    // Cached paragraphs (a row with a marker counts two), cached table panel heights, how
    // many row paragraphs this layout has built and how many rows its configures went over
    // to keep or estimate their heights since it was made: what a change cost.
    int cachedPainterCount() const { return _cachedParagraphs; }
    bool hasCachedPainter(int rowKey) const { return _painters.contains(rowKey); }
    int cachedTableHeightCount() const { return static_cast<int>(_tableHeights.size()); }
    int paragraphsBuilt() const { return _paragraphsBuilt; }
    int rowHeightsDecided() const { return _rowHeightsDecided; }

private:
    struct PainterEntry {
        std::shared_ptr<EditorTextParagraph> painter;
        std::shared_ptr<EditorTextParagraph> markerPainter;
        std::optional<QList<EditorVisualLine>> visualLines;

        int paragraphCount() const { return markerPainter ? 2 : 1; }
        void dispose() const;
    };
    struct RowGeometry {
        double indent = 0;
        double textLeft = 0;
        QList<double> guides;
        double foldGutter = 0;
    };

    struct RowHeights {
        QList<double> heights;
        QList<bool> measured;
    };

    void _configure(const EditorLayoutConfiguration &configuration, bool skipEstimates, bool pageMeasurement);
    // The height the row had at old index `kept`, else its estimate (and its paragraph goes).
    void _appendRowHeight(RowHeights &into, const EditorRow &row, bool existed, std::optional<qsizetype> kept,
                          const EditorTextStyle &base, bool skipEstimates);
    // Every row's height and label against the last configure's, by key.
    void _configureAllRows(const EditorRowList &rows, const EditorTextStyle &base, bool skipEstimates,
                           bool fullInvalidation);
    // Only the rows that are not the last configure's row objects, and the rows whose list
    // label they changed; answers the first changed index.
    qsizetype _configureChangedRows(const EditorRowList &rows, bool skipEstimates);
    // False when the rows that show were listed afresh, which moves every top.
    bool _updateVisibleIndices(bool allWereVisible);
    void _checkUsable() const;
    void _checkConfigured() const;
    void _checkIndex(int index) const;

    EditorTextStyle _rowStyle(const EditorRow &row, const EditorTextStyle &base) const;
    EditorTextStyle _rowStyle(const EditorRow &row) const { return _rowStyle(row, _baseStyle); }
    double _estimateHeight(const EditorRow &row, const EditorTextStyle &base) const;
    double _tableReservation(const EditorRow &row) const;
    RowGeometry _rowGeometry(const EditorRow &row) const;
    double _textWidth(const EditorRow &row) const;
    double _measuredTableHeight(const DocumentTable &table);

    // A row's paragraph (and list marker) laid out, cached nowhere.
    PainterEntry _makePainterEntry(const EditorRow &row) const;
    const PainterEntry &_painterForRow(int index);
    double _lineBox(const EditorRow &row, const EditorTextParagraph &paragraph) const;
    double _rowHeight(const EditorRow &row, const EditorTextParagraph &paragraph, double tableHeight) const;
    EditorRowLayout _rowLayoutFrom(int index, const PainterEntry &entry, double height, double tableHeight) const;
    void _removePainter(int rowKey);
    void _clearPainters();
    void _evictPaintersIfNeeded();
    template <class Function> auto _withProtectedPainter(int rowKey, Function &&function);

    // Lays out the rows measureRange shows for the window, its overscan included, and
    // answers their first and last positions among the visible rows.
    std::pair<int, int> _layOutWindow(double top, double height);
    // Adds the row tops up again from row `from` down (at once, or when the hold ends).
    void _rebuildPrefix(qsizetype from);

    int _overscanRows;
    bool _disposed = false;
    bool _configured = false;
    double _width = 0;
    int _fontGeneration = 0;
    int _appliedFontGeneration = 0;
    EditorTextStyle _baseStyle{.fontSize = 14.0};
    double _textScale = 1.0;
    std::shared_ptr<const EditorRowList> _rows = std::make_shared<const EditorRowList>();
    std::shared_ptr<const QList<int>> _lineStarts = std::make_shared<const QList<int>>();
    QList<double> _heights;
    QList<bool> _heightMeasured;
    QList<double> _prefixHeights{0.0};
    QSet<int> _hiddenRowKeys;
    QSet<int> _foldableHeadingKeys;
    QList<int> _visibleIndices;
    QList<int> _visibleIndexByRow;
    QHash<int, QString> _markerLabels;
    EditorRecencyMap<int, PainterEntry> _painters;
    int _cachedParagraphs = 0;
    EditorRecencyMap<EditorTableIdentity, double> _tableHeights;
    QSet<int> _protectedRowKeys;
    int _prefixDeferrals = 0;
    bool _prefixDirty = false;
    qsizetype _prefixDirtyFrom = 0;
    bool _skipEstimates = false;
    bool _pageMeasurement = false;
    bool _measuringPages = false;
    int _paragraphsBuilt = 0;
    int _rowHeightsDecided = 0;
    // How often a row's recorded height changed: whether a settle moved any top.
    int _heightChanges = 0;
};

} // namespace orvel
