/*
 * Applies a new configuration to a table panel, either leaving it as it is, adopting changed
 * content or switching to another source, and scrolls a find match or an inserted cell into view.
 * The vertical position is kept as an anchor row plus an offset from it, so it survives rows being
 * added or removed above. setConfiguration compares old and new state, rebuilds, then queues the
 * match reveal through _afterFrame. A reveal may need several passes because it depends on cells
 * being laid out, and _revealAttempts, _anchorJumpPending and _handledMatchReveal carry its
 * progress between them.
 */
#include "editor/cells/editor_cell_editable.h"
#include "editor/cells/editor_table_viewport_metrics.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/tables/editor_table_grid.h"
#include "editor/tables/editor_table_viewport.h"

#include <cmath>

namespace orvel {

// --- Configuration updates ---------------------------------------------------------------------

// True when `next` shows what `shown` showed: the editor hands every visible table a new
// configuration on each frame, and a keystroke in the text changes none of this.
bool EditorTableViewport::_showsTheSame(const EditorTableViewportConfiguration &shown,
                                        const EditorTableViewportConfiguration &next) const
{
    // Equal table pointers skip the full content comparison. Callbacks are compared by presence
    // alone, since std::function objects cannot be compared with each other. Suspension is not
    // part of the configuration, so it is checked against the state last shown.
    return shown.controller == next.controller && shown.pendingTableDrafts == next.pendingTableDrafts &&
           (shown.table == next.table || *shown.table == *next.table) && shown.height == next.height &&
           shown.findMatches == next.findMatches && _sameMatch(shown.currentMatch, next.currentMatch) &&
           shown.matchRevealGeneration == next.matchRevealGeneration && shown.textScale == next.textScale &&
           shown.textStyle == next.textStyle && shown.colors == next.colors &&
           static_cast<bool>(shown.onTableChanged) == static_cast<bool>(next.onTableChanged) &&
           static_cast<bool>(shown.onOpenTableEditor) == static_cast<bool>(next.onOpenTableEditor) &&
           _inputSuspended() == _shownSuspended;
}

void EditorTableViewport::setConfiguration(EditorTableViewportConfiguration configuration)
{
    // Only an idle panel is left as it is; one with a cell open or a change waiting follows
    // every configuration.
    const bool idle = !_cellController && !_pendingSourceTable && !_retainedDraft && !_editFailed;
    if (idle && _showsTheSame(_configuration, configuration)) {
        // The new configuration is stored even though nothing is redrawn, so later calls go to the
        // newest callbacks.
        _configuration = std::move(configuration);
        return;
    }
    // The old configuration is kept to the end because the steps below compare against it. The
    // offset is read before geometry and rows change, and put back after the rebuild.
    EditorTableViewportConfiguration previous = std::exchange(_configuration, std::move(configuration));
    const double offsetFromAnchor = _grid->verticalOffset();
    if (previous.height != _configuration.height) {
        updateGeometry();
        _layOutChildren();
    }

    if (previous.controller != _configuration.controller) {
        // Both controllers are dereferenced, so the old one must still be alive when a
        // configuration with a new one arrives.
        _freeze.followControllerChange(*previous.controller, *_configuration.controller);
        _frozenValue.reset();
    }

    const bool sameSource = previous.controller == _configuration.controller &&
                            previous.pendingTableDrafts == _configuration.pendingTableDrafts &&
                            previous.table->id() == _configuration.table->id();
    if (sameSource) {
        // A table equal to _latestTable is content the panel already holds, such as its own edit
        // coming back, and needs no adopting.
        if (*_configuration.table != *previous.table && *_configuration.table != *_latestTable)
            _adoptExternalTable(_configuration.table, previous);
    } else {
        // What the old source has not taken yet stays a draft in its store.
        std::swap(_configuration, previous);
        // Runs with the old configuration swapped in, so the text is kept under the source it was
        // typed for. The second swap must come before the resets, which prepare the panel for the
        // new source.
        _retainUnacceptedText();
        std::swap(_configuration, previous);
        _disposeCellEditor();
        _pendingSourceTable = nullptr;
        _pendingCandidateTable = nullptr;
        _retainedDraft = nullptr;
        _pendingSourceRow.reset();
        _pendingSourceRows.reset();
        // Must be set before the anchor is updated further down, because _setAnchorRow takes the
        // row id from _latestTable.
        _latestTable = _configuration.table;
        _activeCellId.reset();
        _selectedCellId.reset();
        _editFailed = false;
        _failedCellId.reset();
        _refusal.reset();
        _restoreRetainedDraft();
    }

    // Without onTableChanged an edit has nowhere to go, so the open cell is closed, unless input
    // is suspended, a change is waiting or a composition is in progress.
    if (previous.onTableChanged && !_configuration.onTableChanged && !_inputSuspended() && !_pendingSourceTable &&
        !_hasActiveComposition()) {
        _disposeCellEditor();
        _activeCellId.reset();
    }

    const bool matchChanged = !_sameMatch(previous.currentMatch, _configuration.currentMatch) ||
                              previous.matchRevealGeneration != _configuration.matchRevealGeneration;

    const DocumentTable &table = *_configuration.table;
    const int oldAnchor = _anchorRowIndex;
    if (previous.table->id() != table.id() || *previous.table != table) {
        // The anchor is followed by row id. With the anchor at index 4 and two rows inserted above
        // it, the index becomes 6 while the offset stays the same, so the new pair is reported.
        const auto found = std::find_if(table.rows().begin(), table.rows().end(),
                                        [this](const DocumentTableRow &row) { return row.id() == _anchorRowId; });
        if (previous.table->id() == table.id() && found != table.rows().end()) {
            _anchorRowIndex = static_cast<int>(found - table.rows().begin());
            if (_anchorRowIndex != oldAnchor)
                _afterFrame([this] { _rememberVerticalOffset(); });
        } else {
            // The anchor row is gone or the table is another one, so the nearest valid index is
            // used: old anchor 7 in a table of 3 rows gives 2. The clamp needs at least one row.
            _setAnchorRow(std::clamp(oldAnchor, 0, static_cast<int>(table.rows().size()) - 1));
            _afterFrame([this] { _grid->jumpVertical(0); });
        }
    }

    const std::optional<int> matchRow = _activeCellRowIndex();
    _rebuild();
    // The anchor row keeps its place on screen while rows change around it.
    _grid->jumpVertical(offsetFromAnchor);
    if (matchChanged && matchRow && *matchRow != _anchorRowIndex) {
        _setAnchorRow(*matchRow);
        // Holds back position reports until the jump has run, as the new anchor would otherwise be
        // paired with the old offset. The reveal waits one more frame so that it works on the rows
        // at the new position.
        _anchorJumpPending = true;
        _revealAttempts = 0;
        _afterFrame([this] {
            _grid->jumpVertical(0);
            _anchorJumpPending = false;
            _rememberVerticalOffset();
            _afterFrame([this] { _revealActiveMatch(); });
        });
    } else if (matchChanged) {
        _revealAttempts = 0;
        _afterFrame([this] { _revealActiveMatch(); });
    }
}

// --- Scroll memory ------------------------------------------------------------------------------

void EditorTableViewport::_setAnchorRow(int index)
{
    _anchorRowIndex = index;
    // An index outside _latestTable takes the id of the first configured row instead.
    _anchorRowId = _latestTable->rows().value(index, _configuration.table->rows().first()).id();
}

void EditorTableViewport::_rememberHorizontalOffset()
{
    if (_configuration.onHorizontalOffsetChanged)
        _configuration.onHorizontalOffsetChanged(_grid->horizontalOffset());
}

void EditorTableViewport::_rememberVerticalOffset()
{
    if (!_anchorJumpPending && _configuration.onVerticalPositionChanged)
        _configuration.onVerticalPositionChanged({_anchorRowIndex, _grid->verticalOffset()});
}

// --- Find matches --------------------------------------------------------------------------------

std::optional<EditorContentMatch> EditorTableViewport::_activeCellMatch() const
{
    const std::optional<EditorContentMatch> &match = _configuration.currentMatch;
    if (match && match->cellId && match->rowKey == _configuration.rowKey &&
        match->tableId == _configuration.table->id())
        return match;
    return std::nullopt;
}

std::optional<int> EditorTableViewport::_activeCellRowIndex() const
{
    const std::optional<EditorContentMatch> match = _activeCellMatch();
    if (!match)
        return std::nullopt;
    const std::optional<std::pair<int, int>> position = editorTableCellPosition(*_configuration.table, *match->cellId);
    return position ? std::optional(position->first) : std::nullopt;
}

bool EditorTableViewport::_sameMatch(const std::optional<EditorContentMatch> &a,
                                     const std::optional<EditorContentMatch> &b)
{
    return a == b; // row key, table, cell, searched text and range
}

void EditorTableViewport::_revealActiveMatch()
{
    const std::optional<EditorContentMatch> match = _activeCellMatch();
    const std::optional<int> row = _activeCellRowIndex();
    if (_inputSuspended() || !match || !row)
        return;
    const QList<DocumentTableCell> &cells = _configuration.table->rows()[*row].cells();
    const auto cell = std::find_if(cells.begin(), cells.end(),
                                   [&](const DocumentTableCell &c) { return c.id() == *match->cellId; });
    if (cell == cells.end())
        return;
    const int column = static_cast<int>(cell - cells.begin());
    const int generation = _configuration.matchRevealGeneration;
    // A non-zero generation is revealed once. The configuration's own record is checked next, so a
    // panel that did not do the reveal itself does not repeat it. Generation 0 skips these checks.
    if (generation != 0 && _handledMatchReveal == generation)
        return;
    if (generation != 0 && generation == _configuration.handledMatchRevealGeneration) {
        _handledMatchReveal = generation;
        return;
    }
    if (generation != 0 && _activeCellId) {
        // Cells that are not being edited show their matches.
        if (_stopEditing())
            _afterFrame([this] { _revealActiveMatch(); });
        return;
    }
    const double target =
        std::clamp(column * EditorTableViewportMetrics::columnWidth, 0.0, _grid->maxHorizontalOffset());
    // The jump is made on the first attempt alone, so an offset that does not land exactly on the
    // target cannot cause an endless loop.
    if (_grid->horizontalOffset() != target && _revealAttempts == 0) {
        _grid->jumpHorizontal(target);
        ++_revealAttempts;
        _afterFrame([this] { _revealActiveMatch(); });
        return;
    }
    if (*row == _anchorRowIndex && _grid->verticalOffset() != 0)
        _grid->jumpVertical(0);
    const EditorCellTextLayout *layout = _grid->cellTextLayout(*match->cellId);
    if (!layout || _grid->height() <= 0) {
        // Without a sideways jump the count starts at 0 and allows two retries; after one it
        // starts at 1 and allows one.
        if (_revealAttempts++ < 2)
            _afterFrame([this] { _revealActiveMatch(); });
        return;
    }
    _revealAttempts = 0;
    const QPointF origin = _grid->cellTextRect(*row, column).topLeft();
    QRectF rect;
    // A match that wraps over lines gives several boxes, which are joined into one rectangle in
    // the layout's own coordinates.
    if (match->start != match->end) {
        for (const EditorTextBox &box : layout->getBoxesForSelection(match->start, match->end))
            rect = rect.isNull() ? box.rect : rect.united(box.rect);
    }
    if (rect.isNull()) {
        // An empty range, or one without boxes, is shown by a caret-sized spot. The start is
        // clamped to the text: 12 in a text of 8 characters gives 8.
        const int start = std::clamp(match->start, 0, static_cast<int>(match->text.size()));
        rect = QRectF(layout->getOffsetForCaret({start, EditorTextAffinity::downstream}), QSizeF(1, 1));
    }
    _grid->reveal(rect.translated(origin));
    if (generation != 0) {
        // Set before the callback, so a call that re-enters from it finds this generation already
        // handled.
        _handledMatchReveal = generation;
        if (_configuration.onMatchRevealHandled)
            _configuration.onMatchRevealHandled(generation);
    }
    _rememberVerticalOffset();
}

void EditorTableViewport::_revealInsertedCell(const QString &cellId, int attempt)
{
    if (_disposed || _inputSuspended() || _activeCellId != cellId)
        return;
    const std::optional<std::pair<int, int>> position = editorTableCellPosition(displayTable(), cellId);
    if (position && _grid->rowIsMounted(position->first)) {
        EditorDocumentController *controller = _configuration.controller;
        // The controller, capability and notifier are captured before the scroll and compared
        // after it, so the keyboard is not requested for a cell, editor or source that changed
        // meanwhile.
        const EditorInputCapability capability = controller->captureInputCapability();
        const std::shared_ptr<EditorCellValueNotifier> notifier = _cellController;
        _grid->reveal(_grid->cellRect(position->first, position->second), true);
        if (!_inputSuspended() && _activeCellId == cellId && _cellController == notifier &&
            _configuration.controller == controller && capability.isCurrentFor(*controller) && _cellEditor)
            _cellEditor->requestKeyboard();
        return;
    }
    // Counting from 0, an unmounted row is looked for up to four times, then the reveal is
    // dropped.
    if (attempt < 3)
        _afterFrame([this, cellId, attempt] { _revealInsertedCell(cellId, attempt + 1); });
}

} // namespace orvel
