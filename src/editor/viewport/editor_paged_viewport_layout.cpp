#include "editor/viewport/editor_paged_viewport_layout.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_row_replacement.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/layout/editor_font_metrics_epoch.h"
#include "editor/layout/editor_visual_line_preparation.h"
#include "editor/tables/editor_table_layout_preparation.h"
#include "editor/viewport/editor_layout_index.h"
#include "editor/viewport/editor_table_identity.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Reused rows are batched this many to a step.
constexpr int kReusedRowsPerStep = 16;

// Whether a row measured earlier has the text a new row would be measured from; a caption
// keeps a gap below it for its table, so gaining or losing the table measures it again.
bool sameMeasuredInput(const EditorRow &measured, const EditorRow &row)
{
    if (measured.isSameObject(row))
        return true;
    return measured.title() == row.title() && measured.depth() == row.depth() &&
           measured.blockType() == row.blockType() && measured.isCompleted() == row.isCompleted() &&
           measured.textFormat() == row.textFormat() && measured.table().has_value() == row.table().has_value();
}

// The block of a row's measured lines; the row is laid out at the top every row has while a
// pass measures (0).
EditorMeasuredTextBlock measuredRowBlock(int key, const EditorRowLayout &laidOut, const QList<EditorVisualLine> &lines)
{
    const double topInset = laidOut.textTop - laidOut.top;
    const double bottomInset = std::max(0.0, laidOut.height - topInset - lines.last().bottom);
    return EditorMeasuredTextBlock::fromVisualLines(key, lines, topInset, laidOut.textLeft, bottomInset);
}

// Removes the entries whose key `gone` answers true for, without detaching a hash that
// loses none.
template <class Value, class Gone> void removeEntriesOf(QHash<int, Value> &hash, Gone gone)
{
    QList<int> keys;
    for (auto entry = hash.cbegin(); entry != hash.cend(); ++entry)
        if (gone(entry.key()))
            keys.append(entry.key());
    for (const int key : keys)
        hash.remove(key);
}

// Whether a changed row leaves every block key, block index and list label of the rows
// around it as they were: the same key, a table still or still none, and what list
// numbering reads.
bool keepsItsPlace(const EditorRow &before, const EditorRow &after)
{
    return before.key() == after.key() && before.table().has_value() == after.table().has_value() &&
           before.depth() == after.depth() && before.blockType() == after.blockType() &&
           before.blockStyle().list() == after.blockStyle().list();
}

} // namespace

// One measurement pass as a resumable sequence: `advance` runs up to the next point
// where a frame may end and answers true once the pass is over. A step lays out at most
// one row paragraph and runs at most one slice of its visual lines and one of its table;
// reused rows go sixteen to a step; pagination runs inside the last step.
class EditorPagedViewportLayout::Pass {
public:
    Pass(EditorPagedViewportLayout &layout, EditorLayoutConfiguration configuration,
         EditorLayoutParallelJobs parallelJobs = {})
        : _layout(layout), _configuration(std::move(configuration)), _parallelJobs(std::move(parallelJobs))
    {
    }

    bool advance()
    {
        for (;;) {
            switch (_stage) {
            case Stage::setup:
                _setup();
                if (_parallelJobs && !_inPlace)
                    _measureRowsInParallel();
                _stage = Stage::rowStart;
                return false;
            case Stage::rowStart:
                if (_position == _rowsToPlace.size()) {
                    _stage = Stage::finish;
                    if (_reusedSinceYield > 0) {
                        _reusedSinceYield = 0;
                        return false;
                    }
                    break;
                }
                if (_startRow())
                    return false;
                break;
            case Stage::rowLines:
                if (!_lines->step())
                    return false;
                _storeLines();
                break;
            case Stage::rowTable:
                if (!_table->step())
                    return false;
                _storeTable();
                break;
            case Stage::rowEnd:
                ++_position;
                _stage = Stage::rowStart;
                if (_measuredThisRow || ++_reusedSinceYield == kReusedRowsPerStep) {
                    _reusedSinceYield = 0;
                    return false;
                }
                break;
            case Stage::finish:
                _finish();
                _stage = Stage::done;
                return true;
            case Stage::done:
                return true;
            }
        }
    }

private:
    enum class Stage { setup, rowStart, rowLines, rowTable, rowEnd, finish, done };

    // A row measured by _measureRowsInParallel: its text when it needed measuring, and its
    // table's key and, when it needed measuring, its table.
    struct MeasuredAhead {
        std::optional<EditorMeasuredTextBlock> text;
        double height = 0;
        int tableKey = 0;
        std::shared_ptr<const EditorMeasuredTableLayout> table;
    };

    EditorViewportLayout &source() { return *_layout._sourceLayout; }
    const EditorRow &row() const { return (*_configuration.rows)[_rowIndex]; }

    void _setup()
    {
        EditorPagedViewportLayout &layout = _layout;
        layout._pendingSnapshot = nullptr;

        bool everyBlockGone = !layout._pagePlan || layout._pagePlan->geometry() != layout._geometry ||
                              layout._placeEveryRow;
        // Until this pass finishes, its half-written blocks do not match the last plan.
        layout._placeEveryRow = true;
        const int epoch = editorDocumentFontMetricsEpoch();
        if (layout._fontMetricsEpoch != epoch) {
            layout._textBlocks.clear();
            layout._tables.clear();
            layout._measuredLabels.clear();
            source().invalidateFontMetrics();
            layout._fontMetricsEpoch = epoch;
            everyBlockGone = true;
        }
        if (layout._baseStyle != _configuration.baseStyle || layout._textScale != _configuration.textScale ||
            layout._foldableHeadingKeys != _configuration.foldableHeadingKeys) {
            layout._textBlocks.clear();
            layout._tables.clear();
            everyBlockGone = true;
        }
        layout._baseStyle = _configuration.baseStyle;
        layout._textScale = _configuration.textScale;
        layout._foldableHeadingKeys = _configuration.foldableHeadingKeys;
        layout._pageOriginX = std::max(0.0, (_configuration.width - layout._geometry.pageWidth()) / 2);

        if (layout._tableGeometryOverrides.isEmpty() && layout._measurementCache && layout._measurementController &&
            layout._measurementRevision) {
            _key = EditorPagedLayoutMeasurementKey{.controller = layout._measurementController,
                                                   .revision = *layout._measurementRevision,
                                                   .rows = _configuration.rows,
                                                   .lineStarts = _configuration.lineStarts,
                                                   .width = _configuration.width,
                                                   .geometry = layout._geometry,
                                                   .baseStyle = _configuration.baseStyle,
                                                   .textScale = _configuration.textScale,
                                                   .fontMetricsEpoch = epoch,
                                                   .hiddenRowKeys = _configuration.hiddenRowKeys,
                                                   .foldableHeadingKeys = _configuration.foldableHeadingKeys};
            _snapshot = layout._measurementCache->matching(*_key);
        }
        if (!everyBlockGone && !_snapshot && _setupInPlace())
            return;

        QSet<int> tableRowKeys;
        _usedKeys.reserve(_configuration.rows->size());
        for (const EditorRow &row : *_configuration.rows) {
            _usedKeys.insert(row.key());
            if (row.table())
                tableRowKeys.insert(row.key());
        }

        // After the cache let go of a stale snapshot, which shares these, so dropping the
        // entries of rows that are gone copies none of them.
        removeEntriesOf(layout._textBlocks, [this](int key) { return !_usedKeys.contains(key); });
        removeEntriesOf(layout._measuredLabels, [this](int key) { return !_usedKeys.contains(key); });
        removeEntriesOf(layout._tables, [&tableRowKeys](int key) { return !tableRowKeys.contains(key); });

        const bool skipEstimates = !_snapshot && layout._textBlocks.isEmpty();
        EditorLayoutConfiguration atBodyWidth = _configuration;
        atBodyWidth.width = layout._geometry.bodyWidth();
        source().configureForPageMeasurement(atBodyWidth, skipEstimates);

        layout._visibleRowKeys.clear();
        if (_snapshot) {
            layout._textBlocks = _snapshot->textBlocks;
            layout._tables = _snapshot->tables;
            layout._measuredLabels = _snapshot->markerLabels;
        }
        layout._rowIndexByBlockKey.clear();
        layout._rowIndexByTableKey.clear();
        layout._tableBandsByPage.clear();
        // A block a row, and one more for each table.
        const qsizetype blocks = source().visibleIndices().size() + tableRowKeys.size();
        if (layout._pagePlan && layout._pagePlan->geometry() == layout._geometry)
            _flow = layout._pagePlan->blocks();
        else
            _flow.reserve(blocks);
        layout._rowIndexByBlockKey.reserve(blocks);
        _rowsToPlace = source().visibleIndices();
    }

    // A pass after an edit that left every row in its place (a keystroke in a paragraph or
    // a cell) measures and places only the changed rows: the others keep their blocks, block
    // keys and labels, so the last plan's blocks and the row maps stand as they are. Answers
    // false, having changed nothing, for any other change.
    bool _setupInPlace()
    {
        EditorPagedViewportLayout &layout = _layout;
        const EditorRowList &before = source().rows();
        const EditorRowList &rows = *_configuration.rows;
        if (before.size() != rows.size() || source().hiddenRowKeys() != _configuration.hiddenRowKeys)
            return false;
        const EditorRowReplacement change = editorRowsDifference(before, rows);
        for (int i = change.first; i < change.end; ++i)
            if (!keepsItsPlace(before[i], rows[i]))
                return false;

        EditorLayoutConfiguration atBodyWidth = _configuration;
        atBodyWidth.width = layout._geometry.bodyWidth();
        // The changed rows are measured again before any top is read, so whether they start
        // at 0 or at an estimate makes no difference; keeping the mode the last pass left
        // spares the first keystroke after an opening a pass over every row.
        source().configureForPageMeasurement(atBodyWidth, source().skipsEstimates());
        layout._visibleRowKeys.clear();
        layout._tableBandsByPage.clear();
        _flow = layout._pagePlan->blocks();
        for (int i = change.first; i < change.end; ++i)
            if (source().isRowVisible(i))
                _rowsToPlace.append(i);
        _inPlace = true;
        return true;
    }

    // Answers whether the step ends here: after laying out a row that is measured again.
    bool _startRow()
    {
        _rowIndex = _rowsToPlace[_position];
        _measuredThisRow = false;
        const int key = row().key();
        if (_inPlace)
            _placed = _layout._pagePlan->blockIndexOf(key);
        // A row measured before, by the snapshot or by this layout's last pass, keeps its
        // block while its own text is unchanged: setup drops every block when the style, the
        // scale, the foldable headings or the font metrics change, so a keystroke measures
        // only the row it changed.
        if (const EditorPagedMeasuredText *measured = _reusableText(row())) {
            _appendText(measured->block.flowBlock());
            return false;
        }
        if (_position < qsizetype(_measuredAhead.size()) && _measuredAhead[std::size_t(_position)].text) {
            const MeasuredAhead &ahead = _measuredAhead[std::size_t(_position)];
            source().recordMeasuredHeight(_rowIndex, ahead.height);
            _keepLines(*ahead.text);
            return false;
        }
        source().protectVisibleRowKeys({key});
        _rowLayout = source().layoutRow(_rowIndex);
        _lines = std::make_unique<EditorVisualLinePreparation>(*_rowLayout->painter);
        _stage = Stage::rowLines;
        return true;
    }

    void _storeLines()
    {
        const int key = row().key();
        QList<EditorVisualLine> lines = _lines->result();
        _lines.reset();
        const EditorRowLayout &laidOut = *_rowLayout;
        source().retainVisualLines(key, laidOut.painter.get(), lines);
        const EditorMeasuredTextBlock block = measuredRowBlock(key, laidOut, lines);
        _rowLayout.reset();
        _keepLines(block);
    }

    void _keepLines(const EditorMeasuredTextBlock &block)
    {
        const int key = row().key();
        _layout._textBlocks.insert(key, EditorPagedMeasuredText{row(), block});
        _layout._measuredLabels.insert(key, source().markerLabel(key));
        _reusedSinceYield = 0;
        _measuredThisRow = true;
        _appendText(block.flowBlock());
    }

    void _appendText(const EditorFlowBlock &flowBlock)
    {
        _placeBlock(flowBlock);
        _layout._rowIndexByBlockKey.insert(row().key(), _rowIndex);
        const DocumentTable *table = _layout._displayTable(row());
        if (table == nullptr) {
            _stage = Stage::rowEnd;
            return;
        }
        // In place, the table's block follows its row's as before, under its key.
        const MeasuredAhead *ahead =
            _position < qsizetype(_measuredAhead.size()) ? &_measuredAhead[std::size_t(_position)] : nullptr;
        const int tableKey = _inPlace ? _flow.at(_placed).key() : ahead ? ahead->tableKey : _allocateBlockKey();
        _layout._rowIndexByTableKey.insert(tableKey, _rowIndex);
        _layout._rowIndexByBlockKey.insert(tableKey, _rowIndex);
        const std::shared_ptr<const EditorMeasuredTableLayout> measured = _lastTable(row());
        if (measured && measured->blockKey() == tableKey &&
            EditorTableIdentity::isSameEditorTable(measured->table(), *table)) {
            _placeBlock(measured->flowBlock());
            _stage = Stage::rowEnd;
            return;
        }
        if (ahead && ahead->table) {
            _keepTable(ahead->table);
            return;
        }
        _table = _tablePreparation(tableKey, *table, measured);
        _stage = Stage::rowTable;
    }

    void _storeTable()
    {
        const std::optional<EditorMeasuredTableLayout> &result = _table->result();
        if (!result)
            throw StateError(u"Table preparation is incomplete."_s);
        auto table = std::make_shared<const EditorMeasuredTableLayout>(*result);
        _table.reset();
        _keepTable(std::move(table));
    }

    void _keepTable(std::shared_ptr<const EditorMeasuredTableLayout> table)
    {
        _layout._tables.insert(row().key(), EditorPagedMeasuredTable{row(), table});
        _reusedSinceYield = 0;
        _measuredThisRow = true;
        _placeBlock(table->flowBlock());
        _stage = Stage::rowEnd;
    }

    // What a row's text and table measure to, as its own steps would measure them: the row's
    // paragraph is laid out on the thread that measures it, at the top every row has until
    // the pass ends (0), so the block and the height come out as the steps' would.
    void _measureAhead(MeasuredAhead &ahead, int rowIndex) const
    {
        const EditorRow &measuredRow = (*_configuration.rows)[rowIndex];
        if (!_reusableText(measuredRow)) {
            const EditorRowLayout laidOut = _layout._sourceLayout->detachedRowLayout(rowIndex);
            ahead.text = measuredRowBlock(measuredRow.key(), laidOut, measureEditorVisualLines(*laidOut.painter));
            ahead.height = laidOut.height;
        }
        const DocumentTable *table = _layout._displayTable(measuredRow);
        if (table == nullptr)
            return;
        const std::shared_ptr<const EditorMeasuredTableLayout> measured = _lastTable(measuredRow);
        if (measured && measured->blockKey() == ahead.tableKey &&
            EditorTableIdentity::isSameEditorTable(measured->table(), *table))
            return;
        const std::unique_ptr<EditorTableLayoutPreparation> preparation =
            _tablePreparation(ahead.tableKey, *table, measured);
        while (!preparation->step()) {
        }
        if (!preparation->result())
            throw StateError(u"Table preparation is incomplete."_s);
        ahead.table = std::make_shared<const EditorMeasuredTableLayout>(*preparation->result());
    }

    // The text the layout measured for the row before, while its own text is unchanged.
    const EditorPagedMeasuredText *_reusableText(const EditorRow &measuredRow) const
    {
        const int key = measuredRow.key();
        const auto measured = _layout._textBlocks.constFind(key);
        if (measured != _layout._textBlocks.cend() && sameMeasuredInput(measured->row, measuredRow) &&
            _layout._measuredLabels.value(key) == _layout._sourceLayout->markerLabel(key))
            return &*measured;
        return nullptr;
    }

    std::shared_ptr<const EditorMeasuredTableLayout> _lastTable(const EditorRow &measuredRow) const
    {
        const auto measured = _layout._tables.constFind(measuredRow.key());
        return measured != _layout._tables.cend() ? measured->table : nullptr;
    }

    // The table's last measurement lends its unchanged cells: a keystroke in a cell measures
    // that cell.
    std::unique_ptr<EditorTableLayoutPreparation>
    _tablePreparation(int tableKey, const DocumentTable &table,
                      std::shared_ptr<const EditorMeasuredTableLayout> last) const
    {
        return std::make_unique<EditorTableLayoutPreparation>(tableKey, _configuration.baseStyle, table,
                                                              _configuration.textScale,
                                                              _layout._geometry.bodyWidth(), std::move(last));
    }

    // Measures every row to place at once, on the threads `_parallelJobs` lends, before the
    // steps place them in order; the layout is only read meanwhile. The table blocks' keys are
    // handed out first, in row order, as the steps would hand them out.
    void _measureRowsInParallel()
    {
        _measuredAhead.assign(std::size_t(_rowsToPlace.size()), MeasuredAhead{});
        for (qsizetype position = 0; position < _rowsToPlace.size(); ++position)
            if (_layout._displayTable((*_configuration.rows)[_rowsToPlace.at(position)]) != nullptr)
                _measuredAhead[std::size_t(position)].tableKey = _allocateBlockKey();
        _parallelJobs(static_cast<int>(_rowsToPlace.size()), [this](int position) {
            // at(): a shared list must not detach on several threads at once.
            _measureAhead(_measuredAhead[std::size_t(position)], _rowsToPlace.at(position));
        });
    }

    // The pass starts from the last plan's blocks and writes only where a block differs, so
    // the list stays shared with that plan, and copies no block, while a keystroke moves no
    // line; pagination then answers the last plan itself.
    void _placeBlock(const EditorFlowBlock &block)
    {
        if (_placed == _flow.size())
            _flow.append(block);
        else if (!(_flow.at(_placed) == block))
            _flow[_placed] = block;
        ++_placed;
    }

    // Table blocks count down from -1 past every row key, so no block key is used twice.
    int _allocateBlockKey()
    {
        while (_usedKeys.contains(_nextTableKey))
            --_nextTableKey;
        return _nextTableKey--;
    }

    void _finish()
    {
        source().finishPageMeasurement();
        if (!_inPlace && _placed < _flow.size())
            _flow.remove(_placed, _flow.size() - _placed);
        // A keystroke moves the breaks of the pages from its own on, often of none: the last
        // plan is paginated again from there and shares its other pages.
        std::shared_ptr<const EditorPagePlan> plan =
            _layout._pagePlan && _layout._pagePlan->geometry() == _layout._geometry
                ? EditorPagePlan::repaginate(_layout._pagePlan, std::move(_flow))
                : std::make_shared<const EditorPagePlan>(EditorPagePlan::paginate(std::move(_flow), _layout._geometry));
        _layout._pagePlan = std::move(plan);
        _layout._placeEveryRow = false;
        if (_key) {
            _layout._pendingSnapshot = std::make_shared<const EditorPagedLayoutMeasurementSnapshot>(
                EditorPagedLayoutMeasurementSnapshot{*_key, _layout._textBlocks, _layout._tables,
                                                     _layout._measuredLabels});
        }
    }

    EditorPagedViewportLayout &_layout;
    const EditorLayoutConfiguration _configuration;
    const EditorLayoutParallelJobs _parallelJobs;
    // By position in _rowsToPlace; empty when the steps measure every row themselves.
    std::vector<MeasuredAhead> _measuredAhead;
    Stage _stage = Stage::setup;
    std::optional<EditorPagedLayoutMeasurementKey> _key;
    std::shared_ptr<const EditorPagedLayoutMeasurementSnapshot> _snapshot;
    QSet<int> _usedKeys;
    int _nextTableKey = -1;
    // The visible rows the pass measures or reuses: every one, or in place only the changed.
    QList<int> _rowsToPlace;
    bool _inPlace = false;
    QList<EditorFlowBlock> _flow;
    qsizetype _placed = 0;
    int _reusedSinceYield = 0;
    qsizetype _position = 0;
    int _rowIndex = 0;
    bool _measuredThisRow = false;
    std::optional<EditorRowLayout> _rowLayout;
    std::unique_ptr<EditorVisualLinePreparation> _lines;
    std::unique_ptr<EditorTableLayoutPreparation> _table;
};

EditorPagedViewportLayout::EditorPagedViewportLayout(EditorPageGeometry geometry,
                                                     std::shared_ptr<EditorPagedLayoutMeasurementCache> measurementCache)
    : _geometry(geometry), _measurementCache(std::move(measurementCache)),
      _sourceLayout(std::make_unique<EditorViewportLayout>())
{
}

EditorPagedViewportLayout::~EditorPagedViewportLayout() = default;

EditorTextStyle EditorPagedViewportLayout::documentTextStyle()
{
    return EditorTextStyle{.family = editorDocumentFontFamily(),
                           .fontSize = 14.0,
                           .color = qRgba(23, 23, 23, 255),
                           .height = 1.45};
}

std::function<bool()> EditorPagedViewportLayout::_configureSteps(const EditorLayoutConfiguration &configuration,
                                                                 EditorLayoutParallelJobs parallelJobs)
{
    auto pass = std::make_shared<Pass>(*this, configuration, std::move(parallelJobs));
    return [pass] { return pass->advance(); };
}

void EditorPagedViewportLayout::configure(const EditorLayoutConfiguration &configuration)
{
    configure(configuration, {});
}

void EditorPagedViewportLayout::configure(const EditorLayoutConfiguration &configuration,
                                          EditorLayoutParallelJobs parallelJobs)
{
    if (_staging)
        throw StateError(u"Cannot configure a staging layout."_s);
    const std::function<bool()> steps = _configureSteps(configuration, std::move(parallelJobs));
    while (!steps()) {
    }
    publishMeasurements();
}

std::function<bool()> EditorPagedViewportLayout::_beginStaging(EditorPagedViewportLayout *layout,
                                                              const EditorLayoutConfiguration &configuration)
{
    if (layout == nullptr)
        throw ArgumentError(u"Must not be null."_s, u"layout"_s);
    if (layout->_staging || layout->_pagePlan)
        throw StateError(u"Entry preparation requires a fresh staging layout."_s);
    layout->_staging = true;
    EditorLayoutConfiguration inDocumentStyle = configuration;
    inDocumentStyle.baseStyle = documentTextStyle();
    return layout->_configureSteps(inDocumentStyle);
}

void EditorPagedViewportLayout::setMeasurementContext(const EditorDocumentController *controller, int revision)
{
    _measurementController = controller;
    _measurementRevision = revision;
}

void EditorPagedViewportLayout::setMeasurementCache(std::shared_ptr<EditorPagedLayoutMeasurementCache> cache)
{
    _measurementCache = std::move(cache);
}

void EditorPagedViewportLayout::setTableGeometryOverrides(const QHash<int, DocumentTable> &overrides)
{
    const auto same = [this, &overrides] {
        if (overrides.size() != _tableGeometryOverrides.size())
            return false;
        for (auto entry = overrides.cbegin(); entry != overrides.cend(); ++entry) {
            const auto current = _tableGeometryOverrides.constFind(entry.key());
            if (current == _tableGeometryOverrides.cend() ||
                !EditorTableIdentity::isSameEditorTable(*current, entry.value()))
                return false;
        }
        return true;
    };
    if (same())
        return;
    _tableGeometryOverrides = overrides;
    _tables.clear();
    _placeEveryRow = true;
}

void EditorPagedViewportLayout::publishMeasurements()
{
    if (_staging || !_pagePlan)
        throw StateError(u"An incomplete A4 preparation cannot be cached."_s);
    std::shared_ptr<const EditorPagedLayoutMeasurementSnapshot> snapshot = std::move(_pendingSnapshot);
    _pendingSnapshot = nullptr;
    if (snapshot && _measurementCache)
        _measurementCache->store(std::move(snapshot));
}

void EditorPagedViewportLayout::invalidateFontMetrics()
{
    _fontMetricsEpoch.reset();
    _textBlocks.clear();
    _tables.clear();
    _measuredLabels.clear();
    _sourceLayout->invalidateFontMetrics();
}

void EditorPagedViewportLayout::dispose()
{
    _pendingSnapshot = nullptr;
    _staging = false;
    _sourceLayout->dispose();
    _textBlocks.clear();
    _tables.clear();
    _measuredLabels.clear();
    _rowIndexByBlockKey.clear();
    _rowIndexByTableKey.clear();
    _tableBandsByPage.clear();
    _pagePlan = nullptr;
}

const EditorRowList &EditorPagedViewportLayout::rows() const
{
    return _sourceLayout->rows();
}

const QList<int> &EditorPagedViewportLayout::lineStarts() const
{
    return _sourceLayout->lineStarts();
}

const QList<int> &EditorPagedViewportLayout::visibleIndices() const
{
    return _sourceLayout->visibleIndices();
}

bool EditorPagedViewportLayout::isRowVisible(int index) const
{
    return _sourceLayout->isRowVisible(index);
}

const DocumentTable *EditorPagedViewportLayout::_displayTable(const EditorRow &row) const
{
    const std::optional<DocumentTable> &own = row.table();
    const auto override = _tableGeometryOverrides.constFind(row.key());
    if (override != _tableGeometryOverrides.cend() && own && override->id() == own->id())
        return &*override;
    return own ? &*own : nullptr;
}

std::shared_ptr<const EditorMeasuredTableLayout> EditorPagedViewportLayout::measuredTableForRow(int sourceRowIndex) const
{
    checkEditorLayoutIndex(sourceRowIndex, rows().size(), u"sourceRowIndex"_s);
    if (!isRowVisible(sourceRowIndex))
        return nullptr;
    const EditorRow &row = rows()[sourceRowIndex];
    const DocumentTable *shown = _displayTable(row);
    const auto measured = _tables.constFind(row.key());
    if (shown == nullptr || measured == _tables.cend() ||
        !EditorTableIdentity::isSameEditorTable(measured->table->table(), *shown))
        return nullptr;
    return measured->table;
}

} // namespace orvel
