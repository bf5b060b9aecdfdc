/*
 * Lays out the editor's rows in one continuous column, building paragraphs only for the rows asked
 * for. configure gives unmeasured rows an estimated height and keeps measured ones that did not
 * change; layoutRow later builds a paragraph, replaces the estimate and updates the running sums
 * that serve as row tops. Queries by y search those sums, and queries by text offset search the
 * line starts. Paragraphs live in a bounded cache that spares the protected keys, so a caller
 * holding several rows must have them protected. Page measurement uses the same path but puts off
 * the sums until finishPageMeasurement.
 */
#include "editor/viewport/editor_viewport_layout.h"

#include "core/errors/errors.h"
#include "editor/cells/editor_table_viewport_metrics.h"
#include "editor/controller/editor_row_replacement.h"
#include "editor/layout/editor_cell_text_style.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_visual_line_preparation.h"
#include "editor/viewport/editor_layout_index.h"

#include <QHash>
#include <algorithm>
#include <vector>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr double kMinimumLineBox = 28;
// The fold button fills exactly this height and the gutter width below, so a foldable heading's
// line may not be lower than this.
constexpr double kFoldableLineBox = 40;
constexpr double kFoldGutter = 36;
constexpr double kIndentStep = 18;
constexpr double kRightGap = 16;
// Deep indentation gives way before the text gets narrower than this, for as long as there is
// indent left to take.
constexpr double kMinimumTextRoom = 80;
constexpr double kTodoColumn = 24;
constexpr double kQuoteColumn = 12;
// Half of the 8 that _lineBox adds to the paragraph's height, so a row taller than the minimum has
// 4 above its text and 4 below.
constexpr double kTextInset = 4; // between the row's top (below its space before) and its text
constexpr double kTableGap = 8;
constexpr double kCheckboxSize = 16;
constexpr double kMarkerGap = 6;
// A remeasured height that differs by no more than this counts as unchanged, which spares the tops
// a rebuild over rounding noise.
constexpr double kHeightTolerance = 0.01;

// The label each list row draws before its text: numbers count on per depth across
// deeper rows in between and restart after any other row at the same or a lower depth.
class ListMarkerCounter {
public:
    std::optional<QString> next(const EditorRow &row)
    {
        const auto depth = static_cast<std::size_t>(std::max(row.depth(), 0));
        // Shrinking to the row's depth drops the deeper counts, so a nested list starts over under
        // each new parent: numbered rows at depths 0, 1, 1, 0, 1 get 1., 1., 2., 2., 1. Growing
        // fills skipped depths with 0.
        _counters.resize(depth + 1);
        // A to-do row draws a checkbox in place of a marker, so it gets no label whatever its list
        // style and ends the count at its depth.
        const DocumentListStyle list = row.isTodo() ? DocumentListStyle::none : row.blockStyle().list();
        if (list == DocumentListStyle::numbered)
            return QString::number(++_counters[depth]) + u'.';
        _counters[depth] = 0;
        if (list == DocumentListStyle::bullet)
            return u"•"_s;
        return std::nullopt;
    }

    // Whether the count after the row is the one a document starts with: a row at depth 0
    // that is not numbered clears every counter, so the rows after it are labelled alike
    // whatever came before it.
    static bool restartsCount(const EditorRow &row)
    {
        return row.depth() <= 0 && (row.isTodo() || row.blockStyle().list() != DocumentListStyle::numbered);
    }

private:
    // The count so far at each depth up to the current row's; 0 where no list counts.
    std::vector<int> _counters;
};

// Only rows with a label get an entry; elsewhere a missing key means that the row reserves no
// marker column and builds no marker paragraph.
QHash<int, QString> listMarkerLabels(const EditorRowList &rows)
{
    QHash<int, QString> labels;
    ListMarkerCounter counter;
    for (const EditorRow &row : rows)
        if (std::optional<QString> label = counter.next(row))
            labels.insert(row.key(), std::move(*label));
    return labels;
}

// Replaces `removed` items at `first` by `inserted`, moving the tail at most once.
template <class T> void spliceList(QList<T> &list, qsizetype first, qsizetype removed, const QList<T> &inserted)
{
    // The list is first brought to its final length, then the span is overwritten: replacing 1
    // item at index 1 by 3 inserts 2 blanks at index 2 and writes indices 1 to 3.
    if (inserted.size() > removed)
        list.insert(first + removed, inserted.size() - removed, T{});
    else if (removed > inserted.size())
        list.remove(first + inserted.size(), removed - inserted.size());
    for (qsizetype i = 0; i < inserted.size(); ++i)
        list[first + i] = inserted[i];
}

// Whether a row lays out exactly as before: its key and everything its geometry reads.
bool sameGeometryInput(const EditorRow &before, const EditorRow &after)
{
    // A row that is still the same object needs no field-by-field comparison, which is the cheap
    // way out for most untouched rows.
    if (before.isSameObject(after))
        return true;
    return before.key() == after.key() && before.depth() == after.depth() && before.title() == after.title() &&
           before.isCompleted() == after.isCompleted() && before.blockType() == after.blockType() &&
           before.table() == after.table() && before.textFormat() == after.textFormat();
}

void validateLineStarts(const EditorRowList &rows, const QList<int> &lineStarts)
{
    if (rows.size() != lineStarts.size())
        throw ArgumentError(u"There must be one line start for every editor row."_s, u"lineStarts"_s);
    int previous = 0;
    for (const int start : lineStarts) {
        // Equal starts pass; only a step backwards is refused, since the binary search over the
        // starts relies on their order.
        if (start < 0 || start < previous)
            throw ArgumentError(u"Line starts must be non-negative and monotonic."_s, u"lineStarts"_s);
        previous = start;
    }
}

} // namespace

// Ends the paragraphs for every holder of the shared pointers, not just for the cache, so an entry
// may be disposed only once nobody paints from it.
void EditorViewportLayout::PainterEntry::dispose() const
{
    painter->dispose();
    if (markerPainter)
        markerPainter->dispose();
}

EditorViewportLayout::EditorViewportLayout(int overscanRows) : _overscanRows(overscanRows) {}

EditorViewportLayout::~EditorViewportLayout() { dispose(); }

void EditorViewportLayout::_checkUsable() const
{
    if (_disposed)
        throw StateError(u"EditorViewportLayout is disposed."_s);
}

void EditorViewportLayout::_checkConfigured() const
{
    _checkUsable();
    if (!_configured)
        throw StateError(u"EditorViewportLayout must be configured first."_s);
}

// Checks against the rows now configured, hidden ones included.
void EditorViewportLayout::_checkIndex(int index) const { checkEditorLayoutIndex(index, _rows->size(), u"index"_s); }

void EditorViewportLayout::configure(const EditorLayoutConfiguration &configuration)
{
    _configure(configuration, false, false);
}

void EditorViewportLayout::configureForPageMeasurement(const EditorLayoutConfiguration &configuration,
                                                       bool skipEstimates)
{
    _configure(configuration, skipEstimates, true);
}

// Brings the layout to a new set of rows. The order matters: the height passes compare with the
// old _rows, labels and _baseStyle, so those are replaced only afterwards, and the tops come last
// because they need both the heights and the visible indices.
void EditorViewportLayout::_configure(const EditorLayoutConfiguration &configuration, bool skipEstimates,
                                      bool pageMeasurement)
{
    _checkUsable();
    const std::shared_ptr<const EditorRowList> rows =
        configuration.rows ? configuration.rows : std::make_shared<const EditorRowList>();
    const std::shared_ptr<const QList<int>> lineStarts =
        configuration.lineStarts ? configuration.lineStarts : std::make_shared<const QList<int>>();
    // Runs before any field is changed, so a refused configuration leaves the earlier one usable.
    validateLineStarts(*rows, *lineStarts);

    // A NaN width never equals the stored one, so it always measures afresh.
    const bool fullInvalidation = !_configured || pageMeasurement != _pageMeasurement ||
                                  !(configuration.width == _width) || configuration.baseStyle != _baseStyle ||
                                  configuration.textScale != _textScale || _fontGeneration != _appliedFontGeneration ||
                                  configuration.foldableHeadingKeys != _foldableHeadingKeys;
    // Estimates read these.
    _pageMeasurement = pageMeasurement;
    _measuringPages = pageMeasurement;
    _textScale = configuration.textScale;
    // Rows kept as estimates are estimated again only by a pass over every row, so a change
    // of estimating takes one.
    qsizetype firstChanged = 0;
    // The changed-rows path is open only while everything that all rows share stayed the same.
    // Otherwise each row is decided afresh; without full invalidation that pass can still keep
    // measured heights.
    if (fullInvalidation || skipEstimates != _skipEstimates) {
        _configureAllRows(*rows, configuration.baseStyle, skipEstimates, fullInvalidation);
    } else {
        firstChanged = _configureChangedRows(*rows, skipEstimates);
    }
    _skipEstimates = skipEstimates;

    _protectedRowKeys.clear();
    // A width that is zero, negative or not finite is stored as 1, so the geometry below can count
    // on a positive one.
    _width = std::isfinite(configuration.width) && configuration.width > 0 ? configuration.width : 1.0;
    _baseStyle = configuration.baseStyle;
    _rows = rows;
    _lineStarts = lineStarts;
    // Has to be read before the lists are rebuilt: equal lengths mean that no row was hidden under
    // the previous configuration.
    const bool allWereVisible = _visibleIndices.size() == _visibleIndexByRow.size();
    _hiddenRowKeys = configuration.hiddenRowKeys;
    _foldableHeadingKeys = configuration.foldableHeadingKeys;
    // A false result means that rows may have appeared or vanished anywhere, also above the first
    // changed row, so the tops must add up from the start.
    if (!_updateVisibleIndices(allWereVisible))
        firstChanged = 0;

    // Without estimates, or while pages are measured, sums would be of no use yet. The tops read 0
    // and are marked dirty from the first row, so the next rebuild that goes through covers them
    // all.
    if (skipEstimates || pageMeasurement) {
        _prefixHeights = QList<double>(rows->size() + 1, 0.0);
        _prefixDirty = true;
        _prefixDirtyFrom = 0;
    } else {
        _rebuildPrefix(firstChanged);
    }
    _configured = true;
    _appliedFontGeneration = _fontGeneration;
}

// Decides the height of each row by looking its key up among the old rows, which also finds rows
// that moved. The base style comes as an argument because _baseStyle still holds the old one here.
void EditorViewportLayout::_configureAllRows(const EditorRowList &rows, const EditorTextStyle &base,
                                             bool skipEstimates, bool fullInvalidation)
{
    QHash<int, QString> labels = listMarkerLabels(rows);
    if (fullInvalidation) {
        // Paragraphs and table heights depend on the shared inputs that changed, so none can be
        // kept. The protection goes first, as it refers to rows shown under the old inputs.
        _protectedRowKeys.clear();
        _clearPainters();
        _tableHeights.clear();
    }
    QHash<int, int> oldIndexByKey;
    oldIndexByKey.reserve(_rows->size());
    for (qsizetype i = 0; i < _rows->size(); ++i)
        oldIndexByKey.insert(_rows->at(i).key(), static_cast<int>(i));

    // The new heights are collected apart because kept rows still read the old lists by their old
    // index.
    RowHeights next;
    next.heights.reserve(rows.size());
    next.measured.reserve(rows.size());
    for (const EditorRow &row : rows) {
        const auto old = oldIndexByKey.constFind(row.key());
        const bool existed = old != oldIndexByKey.cend();
        // A height survives only if it was measured and if the row and its label are unchanged; a
        // longer label can widen the marker column and wrap the text differently.
        const bool kept = !fullInvalidation && existed && _heightMeasured[*old] &&
                          sameGeometryInput(_rows->at(*old), row) &&
                          _markerLabels.value(row.key()) == labels.value(row.key());
        _appendRowHeight(next, row, existed, kept ? std::optional<qsizetype>(*old) : std::nullopt, base, skipEstimates);
    }
    if (!fullInvalidation) {
        QSet<int> keys;
        keys.reserve(rows.size());
        for (const EditorRow &row : rows)
            keys.insert(row.key());
        // The keys are gathered before anything is removed, since _removePainter erases entries
        // from the map this loop walks over.
        QList<int> gone;
        for (const auto &[key, entry] : _painters)
            if (!keys.contains(key))
                gone.append(key);
        for (const int key : gone)
            _removePainter(key);
    }
    _markerLabels = std::move(labels);
    _heights = std::move(next.heights);
    _heightMeasured = std::move(next.measured);
}

// Adds one row to the new lists: a kept height is copied and stays measured, another row gets an
// estimate, or 0 if those are skipped. The old paragraph of a row that isn't kept goes too, so it
// can't be drawn with new content.
void EditorViewportLayout::_appendRowHeight(RowHeights &into, const EditorRow &row, bool existed,
                                            std::optional<qsizetype> kept, const EditorTextStyle &base,
                                            bool skipEstimates)
{
    ++_rowHeightsDecided;
    if (kept) {
        into.heights.append(_heights[*kept]);
        into.measured.append(true);
        return;
    }
    into.heights.append(skipEstimates ? 0.0 : _estimateHeight(row, base));
    into.measured.append(false);
    if (existed)
        _removePainter(row.key());
}

// Updates the lists in place around one changed span, leaving rows outside it alone unless their
// list label changed. Returns the index of the first changed row, from which the tops have to be
// added up again.
qsizetype EditorViewportLayout::_configureChangedRows(const EditorRowList &rows, bool skipEstimates)
{
    const EditorRowList &before = *_rows;
    const EditorRowReplacement change = editorRowsDifference(before, rows);
    const qsizetype first = change.first;
    const qsizetype beforeEnd = change.end;
    const qsizetype afterEnd = first + change.rows.size();

    // The labels of a window around the change: from the last restart of the count before
    // it to the first restart after it, past which every row is labelled as before.
    qsizetype windowStart = first;
    // Counting must begin where the count is known to be fresh. In a numbered list of 50 rows at
    // depth 0 with a change in row 40, this walks back to the list's start, because the number of
    // row 40 depends on all rows before it.
    while (windowStart > 0 && !ListMarkerCounter::restartsCount(rows[windowStart - 1]))
        --windowStart;
    QList<std::optional<QString>> windowLabels;
    ListMarkerCounter counter;
    qsizetype windowEnd = windowStart;
    while (windowEnd < rows.size()) {
        const EditorRow &row = rows[windowEnd];
        windowLabels.append(counter.next(row));
        ++windowEnd;
        // The window always reaches past the change, even if a restart comes earlier: the first
        // restarting row after the changed span is itself included, as its label may still depend
        // on what precedes it.
        if (windowEnd > afterEnd && ListMarkerCounter::restartsCount(row))
            break;
    }
    // Compares with the labels of the previous configuration, so it may be called only before
    // _markerLabels is updated below. A row without an old entry counts as changed only if it now
    // has a label.
    const auto labelChanged = [&](qsizetype index) {
        const auto old = _markerLabels.constFind(rows[index].key());
        const std::optional<QString> &label = windowLabels[index - windowStart];
        return old == _markerLabels.cend() ? label.has_value() : label != *old;
    };

    // Only rows inside the replaced span are looked up, so a key that was there before and after
    // can keep its measured height although its index moved.
    QHash<int, qsizetype> replacedIndexByKey;
    for (qsizetype i = first; i < beforeEnd; ++i)
        replacedIndexByKey.insert(before[i].key(), i);
    RowHeights span;
    QSet<int> keptKeys;
    for (qsizetype i = first; i < afterEnd; ++i) {
        const EditorRow &row = rows[i];
        keptKeys.insert(row.key());
        const auto old = replacedIndexByKey.constFind(row.key());
        const bool existed = old != replacedIndexByKey.cend();
        const bool kept = existed && _heightMeasured[*old] && sameGeometryInput(before[*old], row) && !labelChanged(i);
        _appendRowHeight(span, row, existed, kept ? std::optional<qsizetype>(*old) : std::nullopt, _baseStyle,
                         skipEstimates);
    }
    // Only the changed rows lose their paragraphs: one built ahead of a row outside the change
    // still fits it, so the key that brings a caret back into view finds the rows it shows built.
    for (qsizetype i = first; i < beforeEnd; ++i)
        if (!keptKeys.contains(before[i].key()))
            _removePainter(before[i].key());
    // Both lists are spliced alike, as they must stay parallel to the rows. Their old values in
    // the span were needed until here for the kept rows.
    spliceList(_heights, first, beforeEnd - first, span.heights);
    spliceList(_heightMeasured, first, beforeEnd - first, span.measured);

    // A row left as it was whose label changed lays out again.
    for (qsizetype i = afterEnd; i < windowEnd; ++i) {
        // Inserting a numbered row turns a following 2. into 3.; such a row is untouched in
        // itself, but its marker paragraph is outdated and its width may differ, as from 9. to 10.
        if (!labelChanged(i))
            continue;
        _heights[i] = skipEstimates ? 0.0 : _estimateHeight(rows[i], _baseStyle);
        _heightMeasured[i] = false;
        _removePainter(rows[i].key());
    }
    // Old keys go first and the window is written after, so a key that left the document loses its
    // label and one that stayed gets its new label back.
    for (qsizetype i = first; i < beforeEnd; ++i)
        _markerLabels.remove(before[i].key());
    for (qsizetype i = windowStart; i < windowEnd; ++i) {
        if (const std::optional<QString> &label = windowLabels[i - windowStart])
            _markerLabels.insert(rows[i].key(), *label);
        else
            _markerLabels.remove(rows[i].key());
    }
    return first;
}

// Keeps two mappings: position among the visible rows to row index, and back, with -1 for a hidden
// row. Returns true only if no row was or is hidden, in which case the tops above a change still
// hold.
bool EditorViewportLayout::_updateVisibleIndices(bool allWereVisible)
{
    const qsizetype count = _rows->size();
    if (_hiddenRowKeys.isEmpty() && allWereVisible) {
        // Every row shows before and after: both lists stay the identity, only their length
        // follows the rows.
        _visibleIndices.resize(std::min(count, _visibleIndices.size()));
        _visibleIndexByRow.resize(_visibleIndices.size());
        for (qsizetype i = _visibleIndices.size(); i < count; ++i) {
            _visibleIndices.append(static_cast<int>(i));
            _visibleIndexByRow.append(static_cast<int>(i));
        }
        return true;
    }
    _visibleIndices.clear();
    _visibleIndexByRow = QList<int>(count, -1);
    for (qsizetype i = 0; i < count; ++i) {
        if (_hiddenRowKeys.contains(_rows->at(i).key()))
            continue;
        _visibleIndexByRow[i] = static_cast<int>(_visibleIndices.size());
        _visibleIndices.append(static_cast<int>(i));
    }
    return false;
}

EditorTextStyle EditorViewportLayout::_rowStyle(const EditorRow &row, const EditorTextStyle &base) const
{
    EditorTextStyle style = base;
    switch (row.textFormat().headingLevel()) {
    case 1:
        style.fontSize = 22.0;
        style.fontWeight = 700;
        break;
    case 2:
        style.fontSize = 19.0;
        style.fontWeight = 600;
        break;
    case 3:
        style.fontSize = 16.0;
        style.fontWeight = 600;
        break;
    default:
        break;
    }
    // A line height set on the block overrides the one of the base style, for headings as well.
    if (row.blockStyle().lineHeight())
        style.height = *row.blockStyle().lineHeight();
    // The strike is added to the base decoration, so a base that is already underlined keeps its
    // line.
    if (row.isCompleted())
        style.decoration = base.decoration.value_or(0) | static_cast<int>(EditorTextDecoration::lineThrough);
    return style;
}

double EditorViewportLayout::_estimateHeight(const EditorRow &row, const EditorTextStyle &base) const
{
    const EditorTextStyle style = _rowStyle(row, base);
    const double fontSize = std::abs(_textScale * style.fontSize.value_or(14.0));
    // Estimates a single line of text, since wrapping isn't known without a paragraph: 14 at 1.2
    // gives 24.8 and is raised to 28, while a level 1 heading at 22 gives 34.4. Longer rows are
    // corrected when they are measured.
    const double line = std::max(kMinimumLineBox, fontSize * style.height.value_or(1.2) + 8);
    const DocumentBlockStyle &block = row.blockStyle();
    return line + block.spaceBefore() + block.spaceAfter() + _tableReservation(row);
}

double EditorViewportLayout::_tableReservation(const EditorRow &row) const
{
    if (!row.table() || _pageMeasurement)
        return 0;
    // Looks without touching, so estimating many rows doesn't change which table height is dropped
    // next. An unknown table is guessed at 36 per row up to 224: 5 rows reserve 180 and 10 rows
    // 224, plus header and gap.
    const double *remembered = _tableHeights.peek(EditorTableIdentity(*row.table()));
    const double panel =
        remembered ? *remembered
                   : EditorTableViewportMetrics::headerHeightFor(_textScale) +
                         std::min(static_cast<double>(row.table()->rows().size()) * 36.0, 224.0);
    return panel + kTableGap;
}

// Derives the horizontal layout from the depth, the marker, the quote and the fold gutter. It
// reads _width, _markerLabels and _foldableHeadingKeys, so those must be current before a
// paragraph is laid out.
EditorViewportLayout::RowGeometry EditorViewportLayout::_rowGeometry(const EditorRow &row) const
{
    const int depth = std::max(row.depth(), 0);
    const double foldGutter = _foldableHeadingKeys.contains(row.key()) ? kFoldGutter : 0;
    double markerWidth = 0;
    const auto label = _markerLabels.constFind(row.key());
    if (label != _markerLabels.cend()) {
        const double fontSize = _textScale * _rowStyle(row).fontSize.value_or(14.0);
        // Allows one font size per character: at size 14 the label 10. takes 3 * 14 + 6 = 48,
        // while a bullet would take 20 and is raised to 24.
        markerWidth = std::max(24.0, static_cast<double>(label->size()) * fontSize + kMarkerGap);
    }
    const double lead = (row.isTodo() ? kTodoColumn : markerWidth) + (row.blockStyle().quote() ? kQuoteColumn : 0) +
                        foldGutter;
    // The limit may not fall below the minimum indent, or the clamp below would get crossed bounds
    // in a narrow view.
    const double maxIndent = std::max(kMinimumTextIndent, _width - kMinimumTextRoom - kRightGap - lead);
    const double indent = std::clamp(kMinimumTextIndent + kIndentStep * depth, kMinimumTextIndent, maxIndent);
    RowGeometry geometry{.indent = indent, .textLeft = indent + lead, .guides = {}, .foldGutter = foldGutter};
    // Guides follow the indent actually granted, not the depth: at depth 3 a full indent of 54
    // gives three, but one cut to 40 gives floor(40 / 18) = 2, so no guide runs into the text.
    const int guides = std::clamp(static_cast<int>(std::floor((indent - kMinimumTextIndent) / kIndentStep)), 0, depth);
    for (int i = 0; i < guides; ++i)
        geometry.guides.append(kMinimumTextIndent + kIndentStep * i + 8);
    return geometry;
}

double EditorViewportLayout::_textWidth(const EditorRow &row) const
{
    return std::max(1.0, _width - _rowGeometry(row).textLeft - kRightGap);
}

double EditorViewportLayout::_measuredTableHeight(const DocumentTable &table)
{
    const EditorTableIdentity identity(table);
    // touch marks the table as recently used, so the loop below drops the heights of tables that
    // haven't been laid out for longest.
    if (const double *height = _tableHeights.touch(identity))
        return *height;
    const double height = EditorTableViewportMetrics::panelHeightFor(table, _textScale, _baseStyle);
    _tableHeights.insert(identity, height);
    while (_tableHeights.size() > kTableHeightCapacity)
        _tableHeights.takeOldest();
    return height;
}

// Builds the paragraphs without entering them in the cache; the caller decides whether they are
// cached or belong to a detached layout.
EditorViewportLayout::PainterEntry EditorViewportLayout::_makePainterEntry(const EditorRow &row) const
{
    const EditorTextStyle style = _rowStyle(row);
    const EditorParagraphOptions options{.direction = Qt::LeftToRight,
                                         .align = editorTextAlignFor(row.blockStyle().alignment()),
                                         .textScale = _textScale};
    PainterEntry entry{std::make_shared<EditorTextParagraph>(editorCellTextSpan(row.title(), row.textFormat(), style),
                                                             options),
                       nullptr, std::nullopt};
    entry.painter->layout(_textWidth(row));
    const auto label = _markerLabels.constFind(row.key());
    if (label != _markerLabels.cend()) {
        entry.markerPainter = std::make_shared<EditorTextParagraph>(
            EditorTextSpan{.text = *label, .style = style},
            EditorParagraphOptions{.direction = Qt::LeftToRight, .textScale = _textScale});
        // The marker is laid out without a width limit, so its width is that of the label itself,
        // which _rowLayoutFrom needs to align it to the right.
        entry.markerPainter->layout();
    }
    return entry;
}

const EditorViewportLayout::PainterEntry &EditorViewportLayout::_painterForRow(int index)
{
    const EditorRow &row = _rows->at(index);
    // A hit moves the row to the newest end. Eviction runs here too, because the protected set may
    // have shrunk since the last call and lowered the bound. It never takes the newest entry, so
    // the peek after it finds the row.
    if (_painters.touch(row.key())) {
        _evictPaintersIfNeeded();
        return *_painters.peek(row.key());
    }
    PainterEntry entry = _makePainterEntry(row);
    ++_paragraphsBuilt;
    _cachedParagraphs += entry.paragraphCount();
    _painters.insert(row.key(), std::move(entry));
    _evictPaintersIfNeeded();
    return *_painters.peek(row.key());
}

// The one place that drops a single entry: the paragraph count and the disposal must go with it,
// or the cache bound would be judged on a wrong total. An unknown key does nothing.
void EditorViewportLayout::_removePainter(int rowKey)
{
    if (std::optional<PainterEntry> entry = _painters.take(rowKey)) {
        _cachedParagraphs -= entry->paragraphCount();
        entry->dispose();
    }
}

void EditorViewportLayout::_clearPainters()
{
    for (const auto &[key, entry] : _painters)
        entry.dispose();
    _painters.clear();
    _cachedParagraphs = 0;
}

void EditorViewportLayout::_evictPaintersIfNeeded()
{
    int need = 0;
    // A row with a list marker holds two paragraphs. The bound grows with the protected rows, so a
    // tall window doesn't push out its own rows.
    for (const int key : std::as_const(_protectedRowKeys))
        need += _markerLabels.contains(key) ? 2 : 1;
    const int bound = std::max(kPainterCacheCapacity, need);
    while (_cachedParagraphs > bound) {
        const int newest = _painters.newest().first;
        // The oldest entry that is neither protected nor newest goes. If there is none, the cache
        // stays above its bound until protection is lifted.
        std::optional<int> victim;
        for (const auto &[key, entry] : _painters) {
            if (key != newest && !_protectedRowKeys.contains(key)) {
                victim = key;
                break;
            }
        }
        if (!victim)
            return;
        _removePainter(*victim);
    }
}

// Keeps a row's paragraph alive while the function uses it. A row that is protected already is
// left as it is, so a nested call can't end the protection of an outer one.
template <class Function> auto EditorViewportLayout::_withProtectedPainter(int rowKey, Function &&function)
{
    if (_protectedRowKeys.contains(rowKey))
        return function();
    _protectedRowKeys.insert(rowKey);
    struct Release {
        EditorViewportLayout &layout;
        int key;
        // Runs after the function's result has been formed, and also if it throws, so the eviction
        // can't take the paragraph away while it is being read.
        ~Release()
        {
            layout._protectedRowKeys.remove(key);
            layout._evictPaintersIfNeeded();
        }
    } release{*this, rowKey};
    return function();
}

void EditorViewportLayout::_rebuildPrefix(qsizetype from)
{
    // While an earlier rebuild is pending, the lower start wins: changes at rows 8 and then 3
    // leave 3. With nothing pending, the old start is stale and is replaced.
    _prefixDirtyFrom = _prefixDirty ? std::min(_prefixDirtyFrom, from) : from;
    _prefixDirty = true;
    if (_prefixDeferrals > 0 || _measuringPages)
        return;
    _prefixDirty = false;
    // The tops above the first changed row stand; only those below it add up again.
    const qsizetype count = _rows->size();
    _prefixHeights.resize(count + 1);
    // Raw pointers: a keystroke in the middle of a long document adds up half of its rows.
    double *tops = _prefixHeights.data();
    const double *heights = _heights.constData();
    const int *visibleIndex = _visibleIndexByRow.constData();
    tops[0] = 0;
    // A hidden row adds nothing, so its top equals that of the next row: heights 28, 40, 28 with
    // the middle one hidden give 0, 28, 28, 56. The last entry is the sum of all shown rows.
    for (qsizetype i = std::clamp<qsizetype>(_prefixDirtyFrom, 0, count); i < count; ++i)
        tops[i + 1] = tops[i] + (visibleIndex[i] < 0 ? 0.0 : heights[i]);
}

// Gathers the height changes made inside the function into one rebuild. Calls may nest, and only
// the outermost end adds the tops up; until then rowTop and indexAtY answer from the old sums.
void EditorViewportLayout::withDeferredPrefixUpdates(const std::function<void()> &function)
{
    ++_prefixDeferrals;
    struct Resume {
        EditorViewportLayout &layout;
        ~Resume()
        {
            // Being in a destructor, this also runs when the function throws, so the deferral
            // count can't stay raised.
            if (--layout._prefixDeferrals == 0 && layout._prefixDirty)
                layout._rebuildPrefix(layout._prefixDirtyFrom);
        }
    } resume{*this};
    function();
}

// Must follow configureForPageMeasurement once the rows are measured: until then recorded heights
// only mark the tops dirty. The single rebuild here replaces one per row.
void EditorViewportLayout::finishPageMeasurement()
{
    _checkUsable();
    _measuringPages = false;
    if (_prefixDirty)
        _rebuildPrefix(_prefixDirtyFrom);
}

// Replaces the whole set and evicts nothing itself; rows that lost protection go at the next
// eviction.
void EditorViewportLayout::protectVisibleRowKeys(const QSet<int> &rowKeys) { _protectedRowKeys = rowKeys; }

std::optional<QString> EditorViewportLayout::markerLabel(int rowKey) const
{
    const auto label = _markerLabels.constFind(rowKey);
    return label == _markerLabels.cend() ? std::nullopt : std::optional<QString>(*label);
}

bool EditorViewportLayout::isRowHeightMeasured(int index) const
{
    _checkIndex(index);
    return _heightMeasured[index];
}

bool EditorViewportLayout::isRowVisible(int index) const
{
    return index >= 0 && index < _rows->size() && !_hiddenRowKeys.contains(_rows->at(index).key());
}

double EditorViewportLayout::rowTop(int index) const
{
    _checkConfigured();
    _checkIndex(index);
    return _prefixHeights[index];
}

double EditorViewportLayout::_lineBox(const EditorRow &row, const EditorTextParagraph &paragraph) const
{
    const bool foldable = _foldableHeadingKeys.contains(row.key());
    // The height includes 8 of padding: a paragraph 20 high gives 28, one of 40 gives 48. Short
    // lines are raised to 28, or to 40 for a foldable heading.
    return std::max(foldable ? kFoldableLineBox : kMinimumLineBox, std::max(paragraph.height(), 0.0) + 8);
}

double EditorViewportLayout::_rowHeight(const EditorRow &row, const EditorTextParagraph &paragraph,
                                        double tableHeight) const
{
    const DocumentBlockStyle &block = row.blockStyle();
    return _lineBox(row, paragraph) + block.spaceBefore() + block.spaceAfter() +
           (row.table() ? tableHeight + kTableGap : 0);
}

// Measures a row for real. The paragraph in the result belongs to the cache and may be disposed by
// a later layoutRow of another row unless this row is protected.
EditorRowLayout EditorViewportLayout::layoutRow(int index)
{
    _checkConfigured();
    _checkIndex(index);
    const EditorRow &row = _rows->at(index);
    const PainterEntry &entry = _painterForRow(index);
    const double tableHeight = row.table() && !_pageMeasurement ? _measuredTableHeight(*row.table()) : 0;
    const double height = _rowHeight(row, *entry.painter, tableHeight);
    recordMeasuredHeight(index, height);
    return _rowLayoutFrom(index, entry, height, tableHeight);
}

void EditorViewportLayout::recordMeasuredHeight(int index, double height)
{
    _checkConfigured();
    _checkIndex(index);
    // The first measurement counts as a change even if it equals the estimate, because the row is
    // now marked as measured. After that only a real difference moves the rows below.
    if (!_heightMeasured[index] || std::abs(_heights[index] - height) > kHeightTolerance) {
        _heights[index] = height;
        _heightMeasured[index] = true;
        ++_heightChanges;
        _rebuildPrefix(index);
    }
}

// Leaves the cache, the recorded heights and the tops alone. The paragraphs are owned by the
// returned layout, so no eviction can dispose them, and nothing is reused on a second call.
EditorRowLayout EditorViewportLayout::detachedRowLayout(int index) const
{
    _checkConfigured();
    _checkIndex(index);
    const EditorRow &row = _rows->at(index);
    const PainterEntry entry = _makePainterEntry(row);
    const double tableHeight = row.table() && !_pageMeasurement
                                   ? EditorTableViewportMetrics::panelHeightFor(*row.table(), _textScale, _baseStyle)
                                   : 0;
    return _rowLayoutFrom(index, entry, _rowHeight(row, *entry.painter, tableHeight), tableHeight);
}

// Turns measured sizes into rectangles in layout coordinates. A hidden row gets height 0 and no
// quote bar, checkbox, fold button or table panel, so there is nothing of these to draw or hit.
EditorRowLayout EditorViewportLayout::_rowLayoutFrom(int index, const PainterEntry &entry, double height,
                                                     double tableHeight) const
{
    const EditorRow &row = _rows->at(index);
    const EditorTextParagraph &paragraph = *entry.painter;
    const DocumentBlockStyle &block = row.blockStyle();
    const bool foldable = _foldableHeadingKeys.contains(row.key());
    const double top = _prefixHeights[index];
    const RowGeometry geometry = _rowGeometry(row);
    const double textTop = top + block.spaceBefore() + kTextInset;
    const bool visible = isRowVisible(index);
    EditorRowLayout result{.index = index,
                           .row = row,
                           .painter = entry.painter,
                           .top = top,
                           .height = visible ? height : 0,
                           .textLeft = geometry.textLeft,
                           .textTop = textTop,
                           .guides = geometry.guides,
                           .markerPainter = entry.markerPainter};
    if (block.quote() && visible)
        result.quoteBarRect =
            QRectF(geometry.indent + geometry.foldGutter + 2, textTop, 2, std::max(paragraph.height(), 16.0));
    // Aligns the label to the right, ending 6 before the text: with textLeft 60 and a label 10
    // wide it starts at 44, so 9. and 10. end at the same x.
    if (entry.markerPainter)
        result.markerOffset = QPointF(geometry.textLeft - entry.markerPainter->width() - kMarkerGap, textTop);
    if (row.isTodo() && visible)
        result.checkboxRect = QRectF(geometry.indent + geometry.foldGutter + (block.quote() ? kQuoteColumn : 0),
                                     textTop + (paragraph.preferredLineHeight() - kCheckboxSize) / 2, kCheckboxSize,
                                     kCheckboxSize);
    if (foldable && visible)
        result.foldButtonRect = QRectF(geometry.indent, top + block.spaceBefore(), kFoldGutter, kFoldableLineBox);
    if (row.table() && visible && !_pageMeasurement) {
        // The panel is as wide as its columns need, but no wider than the room to the right of the
        // text's left edge.
        const double panelWidth =
            std::min(std::max(1.0, _width - geometry.textLeft - kRightGap),
                     static_cast<double>(row.table()->columns().size()) * EditorTableViewportMetrics::columnWidth);
        result.tableRect = QRectF(geometry.textLeft, top + block.spaceBefore() + _lineBox(row, paragraph) + kTableGap,
                                  panelWidth, tableHeight);
    }
    return result;
}

// Clamps to the first or last visible row outside the content and returns 0 when nothing is
// visible, so callers must test for that case first.
int EditorViewportLayout::indexAtY(double y) const
{
    _checkConfigured();
    if (_visibleIndices.isEmpty())
        return 0;
    if (!std::isfinite(y) || y <= 0)
        return _visibleIndices.first();
    if (y >= totalHeight())
        return _visibleIndices.last();
    // The first visible row whose bottom lies below y.
    const auto found = std::partition_point(_visibleIndices.cbegin(), _visibleIndices.cend(),
                                            [&](int row) { return _prefixHeights[row + 1] <= y; });
    return found == _visibleIndices.cend() ? _visibleIndices.last() : *found;
}

// Lays out the rows that cover the range plus the overscan on either side, and returns the first
// and last position among the visible rows. At least one row must be visible.
std::pair<int, int> EditorViewportLayout::_layOutWindow(double top, double height)
{
    top = std::isfinite(top) ? std::clamp(top, 0.0, totalHeight()) : 0.0;
    if (!std::isfinite(height) || height <= 0)
        height = 1;
    const int visibleCount = static_cast<int>(_visibleIndices.size());
    const int first = std::clamp(_visibleIndexByRow[indexAtY(top)] - _overscanRows, 0, visibleCount - 1);
    // The protected set is rebuilt from nothing and each row joins before it is laid out, so
    // eviction may take rows of the former window but none of this one.
    _protectedRowKeys = {};
    int last = first;
    withDeferredPrefixUpdates([&] {
        double y = _prefixHeights[_visibleIndices[first]];
        std::optional<int> countdown;
        for (int position = first; position < visibleCount; ++position) {
            const int index = _visibleIndices[position];
            _protectedRowKeys.insert(_rows->at(index).key());
            // Sums real heights, as the tops stay stale inside the deferral. If rows turn out
            // lower than estimated, more of them are laid out until the range is filled.
            y += layoutRow(index).height;
            last = position;
            if (countdown) {
                if (--*countdown <= 0)
                    break;
            } else if (y >= top + height) {
                // Counts the overscan after the range is filled: with 2, a range filled at
                // position 7 ends at 9. With 0 it stops right there.
                countdown = _overscanRows;
                if (*countdown <= 0)
                    break;
            }
        }
    });
    return {first, last};
}

QList<EditorRowLayout> EditorViewportLayout::measureRange(double top, double height)
{
    _checkConfigured();
    if (_visibleIndices.isEmpty())
        return {};
    const auto [first, last] = _layOutWindow(top, height);
    QList<EditorRowLayout> rows;
    rows.reserve(last - first + 1);
    // The second pass is needed for correct tops, since those from the first were read before the
    // heights were summed. It finds the paragraphs in the cache, as the window's rows are still
    // protected.
    for (int position = first; position <= last; ++position)
        rows.append(layoutRow(_visibleIndices[position]));
    return rows;
}

// Tells whether laying out the range changed or first confirmed a height, so a caller can learn
// that row tops may have moved.
bool EditorViewportLayout::settleRange(double top, double height)
{
    _checkConfigured();
    if (_visibleIndices.isEmpty())
        return false;
    const int changesBefore = _heightChanges;
    _layOutWindow(top, height);
    return _heightChanges != changesBefore;
}

QList<int> EditorViewportLayout::warmupRows(double top, double height) const
{
    if (_visibleIndices.isEmpty())
        return {};
    const int a = _visibleIndexByRow[indexAtY(top)];
    const int b = _visibleIndexByRow[indexAtY(top + height)];
    const int visibleCount = static_cast<int>(_visibleIndices.size());
    QList<int> candidates;
    const auto consider = [&](int position) {
        if (position < 0 || position >= visibleCount)
            return;
        const int index = _visibleIndices[position];
        if (!_painters.contains(_rows->at(index).key()))
            candidates.append(index);
    };
    // Lists up to 8 rows on either side of the range, nearest first and the one below ahead of the
    // one above, leaving out rows whose paragraph is already cached.
    for (int i = 1; i <= 8; ++i) {
        consider(b + i);
        consider(a - i);
    }
    return candidates;
}

// Foretells which paragraphs _layOutWindow would have to build, following the same start and
// overscan count but with the stored heights. Where those are estimates, the real window may end
// at another row.
QList<int> EditorViewportLayout::windowRowsToBuild(double top, double height) const
{
    if (_visibleIndices.isEmpty())
        return {};
    const int visibleCount = static_cast<int>(_visibleIndices.size());
    const int first = std::max(_visibleIndexByRow[indexAtY(top)] - _overscanRows, 0);
    QList<int> candidates;
    double y = _prefixHeights[_visibleIndices[first]];
    std::optional<int> countdown;
    for (int position = first; position < visibleCount && (!countdown || *countdown > 0); ++position) {
        const int index = _visibleIndices[position];
        if (!_painters.contains(_rows->at(index).key()))
            candidates.append(index);
        y += _heights[index];
        if (countdown)
            --*countdown;
        else if (y >= top + height)
            countdown = _overscanRows;
    }
    return candidates;
}

// Builds the paragraph ahead of time but records no height, so no row moves. The row isn't
// protected and can be evicted again before it is shown.
void EditorViewportLayout::precacheRow(int index)
{
    _checkConfigured();
    _checkIndex(index);
    if (!isRowVisible(index))
        return;
    _painterForRow(index);
}

QList<EditorVisualLine> EditorViewportLayout::visualLinesForRow(int index)
{
    _checkConfigured();
    _checkIndex(index);
    const int key = _rows->at(index).key();
    return _withProtectedPainter(key, [&] {
        layoutRow(index);
        PainterEntry &entry = *_painters.peek(key);
        // The lines are measured on first use and stored beside their paragraph, so they disappear
        // with it and can't outlive a change of text or width.
        if (!entry.visualLines)
            entry.visualLines = measureEditorVisualLines(*entry.painter);
        return *entry.visualLines;
    });
}

void EditorViewportLayout::retainVisualLines(int rowKey, const EditorTextParagraph *paragraph,
                                             QList<EditorVisualLine> lines)
{
    _checkUsable();
    PainterEntry *entry = _painters.peek(rowKey);
    // The key alone isn't enough: the row may have been evicted and built again since the lines
    // were measured, and then they describe another paragraph.
    if (!entry || entry->painter.get() != paragraph)
        throw StateError(u"Cannot retain lines for an evicted painter."_s);
    entry->visualLines = std::move(lines);
}

// Finds the last row that starts at or before the offset: with starts 0, 5 and 12, offset 11 gives
// row 1 and 99 gives row 2. A negative offset counts as 0, and -1 means that there are no rows.
int EditorViewportLayout::rowIndexForTextOffset(int offset) const
{
    const QList<int> &starts = *_lineStarts;
    if (starts.isEmpty())
        return -1;
    const auto after = std::upper_bound(starts.cbegin(), starts.cend(), std::max(offset, 0));
    return std::max(0, static_cast<int>(after - starts.cbegin()) - 1);
}

// Returns an empty rectangle if there are no rows or the caret's row is hidden. An offset beyond
// the row's title is held at its end.
QRectF EditorViewportLayout::getCaretRect(EditorTextPosition position)
{
    _checkConfigured();
    if (_rows->isEmpty())
        return {};
    const int index = rowIndexForTextOffset(position.offset);
    if (!isRowVisible(index))
        return {};
    const EditorRow &row = _rows->at(index);
    return _withProtectedPainter(row.key(), [&] {
        const EditorRowLayout layout = layoutRow(index);
        const EditorTextPosition local{
            std::clamp(position.offset - _lineStarts->at(index), 0, static_cast<int>(row.title().size())),
            position.affinity};
        const QPointF origin = layout.painter->caretOffset(local);
        return QRectF(layout.textLeft + origin.x(), layout.textTop + origin.y(), 1,
                      layout.painter->fullCaretHeight(local));
    });
}

EditorTextPosition EditorViewportLayout::getPositionForOffset(QPointF point)
{
    _checkConfigured();
    if (_visibleIndices.isEmpty())
        return {};
    const int index = indexAtY(point.y());
    const EditorRow &row = _rows->at(index);
    const int lineStart = _lineStarts->at(index);
    return _withProtectedPainter(row.key(), [&] {
        const EditorRowLayout layout = layoutRow(index);
        // A click on the checkbox or left of the text means the start of the row, without asking
        // the paragraph about a point outside it.
        if ((layout.checkboxRect && layout.checkboxRect->contains(point)) || point.x() <= layout.textLeft)
            return EditorTextPosition{lineStart, EditorTextAffinity::downstream};
        const EditorTextPosition local =
            layout.painter->positionForOffset(QPointF(point.x() - layout.textLeft, point.y() - layout.textTop));
        return EditorTextPosition{lineStart + std::clamp(local.offset, 0, static_cast<int>(row.title().size())),
                                  local.affinity};
    });
}

// Only raises a counter; what was measured stays in use until the next configure sees the
// difference and measures everything again.
void EditorViewportLayout::invalidateFontMetrics()
{
    _checkUsable();
    ++_fontGeneration;
}

// May be called more than once, and the destructor calls it too. Layouts handed out from the cache
// hold disposed paragraphs from here on.
void EditorViewportLayout::dispose()
{
    if (_disposed)
        return;
    _clearPainters();
    _tableHeights.clear();
    _disposed = true;
}

} // namespace orvel
