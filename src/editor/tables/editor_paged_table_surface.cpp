/*
 * Keeps one table cell's local edit in step with a document that changes by whole immutable table
 * snapshots. `_latestTable` is the snapshot in use, `_acceptedText` the cell text last agreed with
 * it, and `_editingValue` what the user sees. An edit is turned into a candidate table and offered
 * to the owner: acceptance makes the candidate the new snapshot, refusal stages a source and
 * candidate pair and publishes it as a draft. A new configuration either brings a newer snapshot
 * of the same source, which is reconciled with the local text, or another source, for which the
 * draft is saved before the state is reset. Staging a source row has to come before publishing,
 * because a draft is built from a row that shows its source table.
 */
#include "editor/tables/editor_paged_table_surface.h"

#include "core/errors/errors.h"
#include "editor/cells/editor_cell_clipboard.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_list_markers.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/tables/editor_table_cells_accessible.h"

#include <QFrame>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A missing cell gives false just as a different text does, so callers treat a deleted cell as one
// whose text no longer matches.
bool holdsCellWithText(const DocumentTable &table, const QString &cellId, const QString &text)
{
    const DocumentTableCell *cell = findEditorTableCell(table, cellId);
    return cell && cell->text() == text;
}

} // namespace

// Returns a reference into the row or the measured layout, so it lasts no longer than the
// configuration. `tableLayout` must be set whenever the row carries no table.
const DocumentTable &EditorPagedTableSurfaceConfiguration::canonicalTable() const
{
    return row.table() ? *row.table() : tableLayout->table();
}

// `controller` must not be null, since it is dereferenced in the initialiser list. `_freeze` reads
// `_configuration`, which works because `_configuration` is declared before it in the class.
EditorPagedTableSurface::EditorPagedTableSurface(EditorPagedTableSurfaceConfiguration configuration, QWidget *parent)
    : QWidget(parent), _configuration(std::move(configuration)), _freeze(*_configuration.controller)
{
    // The surface takes its own copy, so later code can share this handle and compare handles as
    // well as contents.
    _latestTable = std::make_shared<const DocumentTable>(_configuration.canonicalTable());
    setFocusPolicy(_editable() ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    EditorTableCellsAccessible::install();
    // Restored before the first rebuild, so the surface is first built with the draft's cell and
    // text.
    _restorePendingDraft(_configuration.restoreDraft);
    _rebuild();
    // Deferred so that the owner's reveal callbacks run after construction has finished, not from
    // inside it.
    _afterFrame([this] { _handleFindReveal(); });
}

EditorPagedTableSurface::~EditorPagedTableSurface()
{
    // With a pending source table the edit is already staged as a draft, so there is nothing more
    // to save here.
    if (_activeCellId && !_pendingSourceTable) {
        if (!_inputSuspended() && _editingValue.isComposing() && !hasPendingChanges()) {
            // The table already holds the composing text: the draft brings cell, text and
            // composition back to a surface built for the same table.
            _pendingSourceTable = _latestTable;
            _pendingCandidateTable = _latestTable;
            // The source row must be staged first: `_pendingDraft` returns nothing unless that row
            // shows the source table.
            _stagePendingDraftForSource(_latestTable);
            _publishPendingDraft();
        } else if (hasPendingChanges()) {
            // Text the document has not taken stays a draft in the owner's store.
            _retainDraftBeforeSourceSwap(_configuration);
        }
    }
    // Set before the callbacks below, so work queued by `_afterFrame` does nothing from here on.
    _disposed = true;
    ++_inputGeneration;
    _closeInputConnection();
    if (_editingValue.isComposing() && _configuration.onCompositionChanged)
        _configuration.onCompositionChanged(false);
    _selectionOverlay.dispose();
}

// Input stops for either reason: this surface's own freeze, or a suspension of the whole
// controller.
bool EditorPagedTableSurface::_inputSuspended() const
{
    return _freeze.isFrozen() || _configuration.controller->inputSuspended();
}

// A zero timer runs the work once control is back in the event loop. With `this` as its context,
// Qt drops the call if the surface is destroyed first.
void EditorPagedTableSurface::_afterFrame(std::function<void()> work)
{
    QTimer::singleShot(0, this, [this, work = std::move(work)] {
        if (!_disposed)
            work();
    });
}

// Searches the controller's rows as they are now, because the row in `_configuration` may be an
// older copy. The result is a copy too, and is empty when the row is gone.
std::optional<EditorRow> EditorPagedTableSurface::_currentCanonicalSourceRow(int rowKey) const
{
    for (const EditorRow &row : _configuration.controller->rows()) {
        if (row.key() == rowKey)
            return row;
    }
    return std::nullopt;
}

int EditorPagedTableSurface::_pendingRowKey() const
{
    return _pendingSourceRow ? _pendingSourceRow->key() : _configuration.row.key();
}

// Returns the same handle when the cell already holds the typed text, and also when the update
// throws. The result may therefore lack the typed text, so users of it check with
// `holdsCellWithText`.
EditorTableHandle EditorPagedTableSurface::_candidateFromCurrentValue(EditorTableHandle table,
                                                                      const QString &cellId) const
{
    const DocumentTableCell *cell = findEditorTableCell(*table, cellId);
    if (cell && cell->text() == _editingValue.text)
        return table;
    try {
        return std::make_shared<const DocumentTable>(table->updateCell(cellId, {.text = _editingValue.text}));
    } catch (const ArgumentError &) {
    } catch (const FormatError &) {
    }
    return table;
}

// Equal tables alone are not enough; the controller's row must hold that table too. If source and
// candidate both say "ab" but the row now says "abc", the answer is false.
bool EditorPagedTableSurface::_isAcceptedSnapshotForCurrentSource(const DocumentTable &source,
                                                                  const DocumentTable &candidate, int rowKey) const
{
    const std::optional<EditorRow> current = _currentCanonicalSourceRow(rowKey);
    return source == candidate && current && current->table() && *current->table() == candidate;
}

// --- Applying an edit -----------------------------------------------------------------------------

bool EditorPagedTableSurface::_tryApplyValue(const QString &cellId, const EditorEditingValue &value,
                                             EditorTableHandle base, const std::optional<QString> &beforeText,
                                             const std::optional<DocumentTextFormat> &formatOverride,
                                             const QList<EditorCellListInputEdit> &formattingEdits)
{
    // Set again below only when the owner refuses the edit, so a flag from an earlier refusal does
    // not outlive this attempt.
    _applyStagedDraft = false;
    const DocumentTableCell *cell = findEditorTableCell(*base, cellId);
    if (!_editable() || !cell)
        return false;
    // Used when no valid table can be made from the edit. It marks the rejection but stages no
    // draft, since there is no candidate to keep.
    const auto reject = [this] {
        _editRejected = true;
        _rebuild();
        return false;
    };
    // The offsets in the formatting edits count from `beforeText`, so on any other text they would
    // style the wrong characters. An absent `beforeText` also fails this test.
    if (!formattingEdits.isEmpty() && cell->text() != beforeText)
        return reject();
    EditorTableHandle next;
    try {
        std::optional<DocumentTextFormat> format = formatOverride;
        if (!format && !formattingEdits.isEmpty()) {
            format = cell->format();
            // Edits run in order, each on the format left by the one before. An edit with start 3,
            // end 5 and text "abcd" replaces 2 positions with 4, so the next edit's offsets must
            // already allow for the 2 added.
            for (const EditorCellListInputEdit &edit : formattingEdits)
                format = format->replaceRange(edit.start, edit.end, static_cast<int>(edit.text.size()));
        }
        next = std::make_shared<const DocumentTable>(base->updateCell(cellId, {.text = value.text, .format = format}));
    } catch (const ArgumentError &) {
        return reject();
    } catch (const FormatError &) {
        return reject();
    }
    // Nothing changed, so the owner is not asked. This holds only against the current snapshot
    // with no draft pending; otherwise even an identical table must be offered, because the
    // document's answer is still open.
    if (*next == *base && base == _latestTable && !_pendingSourceTable) {
        _acceptedText = cell->text();
        _editRejected = false;
        _rebuild();
        return true;
    }
    // An empty result means the owner took the table; a string is its reason for refusing.
    const std::optional<QString> refusal = offerEditorTableChange(_configuration.onTableChanged, *base, *next);
    if (!refusal) {
        // The snapshot moves forward before `_clearPendingDraft` calls the owner, so a call back
        // into the surface sees the accepted table.
        _latestTable = next;
        _acceptedText = value.text;
        _clearPendingDraft();
        // Must follow the clear, which drops the staged row. The row staged now belongs to the
        // accepted table, ready to be the source of the next refused edit.
        _stagePendingDraftForSource(next);
        _editRejected = false;
        _refusal.reset();
        _rebuild();
        return true;
    }
    _applyStagedDraft = true;
    // The first source is kept across repeated refusals. If "a" was refused as "ab" and then as
    // "abc", the draft still runs from "a" to "abc", so a retry offers the whole change.
    if (!_pendingSourceTable)
        _pendingSourceTable = base;
    _pendingCandidateTable = next;
    _stagePendingDraftForSource(_pendingSourceTable);
    _showsDraftActions = true;
    _editRejected = true;
    _refusal = refusal;
    // The value is passed in because `_editingValue` may not hold it yet, and a draft is built
    // only when its text matches the candidate's cell.
    _publishPendingDraft(nullptr, next, value);
    _rebuild();
    return false;
}

// --- Pending drafts ---------------------------------------------------------------------------------

void EditorPagedTableSurface::_stagePendingDraftForSource(EditorTableHandle table,
                                                          const EditorPagedTableSurfaceConfiguration *sourceView)
{
    // The row staged for an equal table is kept, so repeated calls while typing cost one
    // comparison and do not replace the original row.
    if (_pendingSourceRow && _pendingSourceRow->table() == *table && _pendingSourceRows)
        return;
    // During a configuration change `_configuration` is already the new one, so the caller passes
    // the old view, whose row showed the source table.
    const EditorPagedTableSurfaceConfiguration &w = sourceView ? *sourceView : _configuration;
    const std::optional<EditorTableSourceRow> found = editorTableSourceRow(
        *_configuration.controller, _configuration.row.key(), *table, w.row, w.sourceRows);
    // Both fields are set or emptied together. When they are empty, `_pendingDraft` falls back to
    // the row and rows of the view it is given.
    _pendingSourceRow = found ? std::optional(found->row) : std::nullopt;
    _pendingSourceRows = found ? std::optional(found->rows) : std::nullopt;
}

EditorPendingTableDraftHandle EditorPagedTableSurface::_pendingDraft(const EditorPagedTableSurfaceConfiguration &w,
                                                                    EditorTableHandle source,
                                                                    EditorTableHandle candidate,
                                                                    const EditorEditingValue &value) const
{
    const EditorRow sourceRow = _pendingSourceRow.value_or(w.row);
    const EditorRowList sourceRows = _pendingSourceRows.value_or(w.sourceRows);
    // The null tests come first because the later ones dereference both tables. The row and text
    // tests stop a draft from pairing a source with the wrong row, or a value with a candidate
    // that does not contain it.
    if (!_activeCellId || !source || !candidate || sourceRow.table() != *source ||
        !holdsCellWithText(*candidate, *_activeCellId, value.text))
        return nullptr;
    try {
        return std::make_shared<const EditorPendingTableDraft>(*_activeCellId, source, sourceRow, sourceRows,
                                                               *candidate, value);
    } catch (const ArgumentError &) {
        return nullptr;
    }
}

// When no valid draft can be built the owner is not called, so whatever it received before stays.
// Withdrawing a draft is the job of `_clearPendingDraft`.
void EditorPagedTableSurface::_publishPendingDraft(const EditorPagedTableSurfaceConfiguration *sourceView,
                                                   EditorTableHandle updated,
                                                   const std::optional<EditorEditingValue> &value)
{
    const EditorPagedTableSurfaceConfiguration &w = sourceView ? *sourceView : _configuration;
    if (!w.onPendingDraftChanged)
        return;
    if (EditorPendingTableDraftHandle draft = _pendingDraft(w, _pendingSourceTable,
                                                            updated ? updated : _pendingCandidateTable,
                                                            value.value_or(_editingValue)))
        w.onPendingDraftChanged(draft);
}

// Builds the draft on request without staging or publishing it, so the surface's state is
// unchanged.
EditorPendingTableDraftHandle EditorPagedTableSurface::unacceptedInputDraft() const
{
    if (!_activeCellId || !hasUnacceptedChanges())
        return nullptr;
    if (_pendingSourceTable)
        return _pendingDraft(_configuration, _pendingSourceTable, _pendingCandidateTable, _editingValue);
    // With nothing staged, the candidate is made from the typed text now. If the table refuses
    // that text, the candidate lacks it and `_pendingDraft` returns null.
    return _pendingDraft(_configuration, _latestTable, _candidateFromCurrentValue(_latestTable, *_activeCellId),
                         _editingValue);
}

// Leaves `_editRejected` and `_refusal` to the caller. The fields are emptied before the owner is
// told, so a call back into the surface finds no draft, and the owner is told only if something
// was staged.
void EditorPagedTableSurface::_clearPendingDraft()
{
    const bool hadPending = _pendingSourceTable || _pendingCandidateTable;
    _pendingSourceTable = nullptr;
    _pendingCandidateTable = nullptr;
    _pendingSourceRow.reset();
    _pendingSourceRows.reset();
    _showsDraftActions = false;
    if (hadPending && _configuration.onPendingDraftChanged)
        _configuration.onPendingDraftChanged(nullptr);
}

// --- The active cell ---------------------------------------------------------------------------------

void EditorPagedTableSurface::_setActiveCell(const std::optional<QString> &cellId, bool discardPending,
                                             bool preserveComposition,
                                             const std::optional<EditorTextSelection> &selection)
{
    // Choosing the active cell again without a selection does nothing, so its text, caret and
    // composition stay as they are.
    const bool sameCell = cellId == _activeCellId;
    if (sameCell && !selection)
        return;
    if (!sameCell && !discardPending && (_editingValue.isComposing() || hasPendingChanges())) {
        // The active cell is not left while it holds unaccepted input.
        _editRejected = true;
        _rebuild();
        return;
    }
    // Closed while `_activeCellId` still names the old cell, so its input connection does not
    // carry over to the next one.
    if (!sameCell)
        _closeInputConnection();
    EditorEditingValue value = _editingValue;
    if (cellId) {
        const DocumentTableCell *cell = findEditorTableCell(*_latestTable, *cellId);
        if (!cell)
            return;
        if (!sameCell) {
            // Stages the row of the current snapshot now, so that the first refused edit in this
            // cell already has its source row.
            _stagePendingDraftForSource(_latestTable);
            // Without a given selection the caret starts at the end of the text: "abc" puts it at
            // offset 3.
            value = {.text = cell->text(),
                     .selection = EditorTextSelection::collapsed(static_cast<int>(cell->text().size()))};
            _acceptedText = cell->text();
            _pendingSourceTable = nullptr;
            _pendingCandidateTable = nullptr;
            _showsDraftActions = false;
            _editRejected = false;
            _preferredX.reset();
        }
        if (selection) {
            _preferredX.reset();
            value.selection = _clampSelection(*selection, value.text);
            // A composition survives a new selection only in the same cell and when the caller
            // asks for it, as a find reveal does. Otherwise the composing range is emptied, since
            // it would not belong to the new caret.
            const bool keepComposition = preserveComposition && sameCell && _editingValue.isComposing();
            value.composing = keepComposition ? _editingValue.composing : EditorTextRange::empty();
        }
    }
    // The id changes first, so `_setEditingValue` runs against the new cell. Passing no cell
    // leaves the editing value as it was.
    _activeCellId = cellId;
    if (value != _editingValue)
        _setEditingValue(value);
    // Also raised for a new selection in the same cell, for a change of controller or source, and
    // on destruction, so a number remembered earlier no longer matches.
    ++_inputGeneration;
    if (_configuration.onActiveCellChanged)
        _configuration.onActiveCellChanged(cellId);
    _rebuild();
    _sendEditingState(true);
    _scheduleInputGeometry();
}

// --- Configuration updates -------------------------------------------------------------------------

// True when `next` paints what the surface shows now. The editor hands every surface in view a
// new configuration on each frame; a keystroke in the text around the table changes none of this.
bool EditorPagedTableSurface::_showsTheSame(const EditorPagedTableSurfaceConfiguration &next) const
{
    const EditorPagedTableSurfaceConfiguration &shown = _configuration;
    const DocumentTable &nextTable = next.canonicalTable();
    // Callbacks cannot be compared, so only the presence of `onTableChanged` counts, as it decides
    // whether the surface is editable. The visible range and the page plan are not compared
    // directly; the places of the visible bands stand for them. That test comes last because it
    // has to build the list.
    return shown.controller == next.controller && shown.sourceController == next.sourceController &&
           shown.row.key() == next.row.key() && shown.tableLayout == next.tableLayout &&
           (_latestTable.get() == &nextTable || *_latestTable == nextTable) &&
           shown.canvasWidth == next.canvasWidth && shown.canvasHeight == next.canvasHeight &&
           shown.pageOriginX == next.pageOriginX && shown.textScale == next.textScale &&
           shown.findMatches == next.findMatches && shown.currentMatch == next.currentMatch &&
           shown.matchRevealGeneration == next.matchRevealGeneration && shown.colors == next.colors &&
           static_cast<bool>(shown.onTableChanged) == static_cast<bool>(next.onTableChanged) &&
           _inputSuspended() == _shownSuspended && _sameBandPlaces(_visibleBandsFor(next));
}

void EditorPagedTableSurface::setConfiguration(EditorPagedTableSurfaceConfiguration configuration)
{
    // Only a surface with no cell open, nothing pending and no draft to restore is left as it is.
    const bool idle = !_activeCellId && !_pendingSourceTable && !_pendingCandidateTable && !_showsDraftActions &&
                      !_editRejected && !configuration.restoreDraft && !_dragging;
    if (idle && _showsTheSame(configuration)) {
        // The configuration is still replaced, so later calls use the new callbacks and rows even
        // though nothing is rebuilt.
        _configuration = std::move(configuration);
        return;
    }
    // The old configuration is needed below: its row shows the old table, and its callbacks reach
    // the owner that must receive a saved draft.
    const EditorPagedTableSurfaceConfiguration old = std::exchange(_configuration, std::move(configuration));
    if (old.controller != _configuration.controller) {
        _freeze.followControllerChange(*old.controller, *_configuration.controller);
        ++_inputGeneration;
    }
    // The surface has become read-only, so typing stops at once. The active cell and a pending
    // draft are kept.
    if (old.onTableChanged && !_configuration.onTableChanged) {
        _closeInputConnection();
        clearFocus();
    }
    setFocusPolicy(_editable() ? Qt::StrongFocus : Qt::NoFocus);

    const DocumentTable &canonical = _configuration.canonicalTable();
    // `controller` is left out on purpose of this test: a new controller with the same table id,
    // row key and `sourceController` still counts as the same source, and the local edit is
    // carried over.
    const bool sameSource = old.canonicalTable().id() == canonical.id() && old.row.key() == _configuration.row.key() &&
                            old.sourceController == _configuration.sourceController;
    const auto table = std::make_shared<const DocumentTable>(canonical);
    if (sameSource) {
        // An equal table reuses the existing handle, which keeps handle comparisons such as `base
        // == _latestTable` true.
        _adoptTable(*table == *_latestTable ? _latestTable : table, old);
    } else {
        // The order matters: saving the draft reads the active cell, the typed text and the old
        // snapshot, which the reset and the assignment then replace.
        _retainDraftBeforeSourceSwap(old);
        _resetForSourceSwap(old);
        _latestTable = table;
    }
    const EditorPendingTableDraftHandle &restore = _configuration.restoreDraft;
    // A restored draft does not overwrite one that is already pending for an active cell.
    if (restore && _draftMatchesSource(*restore) && (!_activeCellId || !_pendingSourceTable))
        _restorePendingDraft(restore);
    // Deferred, so the reveal runs after the rebuild below and measures against the new layout.
    if (old.matchRevealGeneration != _configuration.matchRevealGeneration ||
        old.currentMatch != _configuration.currentMatch)
        _afterFrame([this] { _handleFindReveal(); });
    _rebuild();
}

// Compares three texts: the new table's, the last accepted and the typed one. Say "a" was accepted
// and "ab" typed. A new "ab" means the document took the edit; "a" means it has not yet, and the
// edit stays local; "x" is a conflict and becomes a draft. Had nothing been typed, "x" would
// simply replace "a".
void EditorPagedTableSurface::_adoptTable(EditorTableHandle table, const EditorPagedTableSurfaceConfiguration &old)
{
    const EditorTableHandle previous = _latestTable;
    _latestTable = table;
    // A pending draft keeps its own source and candidate, so it is not compared again; the newer
    // snapshot is what a discard goes back to.
    if (!_activeCellId || _pendingSourceTable)
        return;
    const QString cellId = *_activeCellId;
    const DocumentTableCell *cell = findEditorTableCell(*table, cellId);
    // Keeps the typed text as a draft based on the snapshot it was typed over. The old view is
    // passed because its row showed that snapshot.
    const auto conflict = [&] {
        if (!_pendingSourceTable)
            _pendingSourceTable = previous;
        if (!_pendingCandidateTable)
            _pendingCandidateTable = _candidateFromCurrentValue(previous, cellId);
        _showsDraftActions = true;
        _editRejected = true;
        _stagePendingDraftForSource(_pendingSourceTable, &old);
        _publishPendingDraft();
    };
    // The cell is gone. If its text was untouched the cell is just closed; otherwise the typed
    // text is saved as a draft.
    if (!cell) {
        if (!_pendingCandidateTable && !_editingValue.isComposing() && _editingValue.text == _acceptedText) {
            _setActiveCell(std::nullopt, true);
            return;
        }
        return conflict();
    }
    const DocumentTableCell *before = findEditorTableCell(*previous, cellId);
    // Whole cells are compared, so a change of format alone also counts. A running composition
    // cannot take over new content, so it is kept as a draft; a change to some other cell does not
    // disturb it.
    if (_editingValue.isComposing() && (!before || *before != *cell)) {
        _pendingSourceTable = previous;
        _pendingCandidateTable = _candidateFromCurrentValue(previous, cellId);
        _showsDraftActions = true;
        _editRejected = true;
        _stagePendingDraftForSource(previous, &old);
        _publishPendingDraft();
        return;
    }
    const QString &text = cell->text();
    if (text == _editingValue.text) {
        _acceptedText = text;
        _pendingSourceTable = nullptr;
        _pendingCandidateTable = nullptr;
        _showsDraftActions = false;
        _editRejected = false;
        return;
    }
    // The document still holds the text the edit started from, so there is no conflict and the
    // typed text remains to be committed.
    if (text == _acceptedText)
        return;
    if (!_editingValue.isComposing() && _editingValue.text == _acceptedText) {
        _acceptedText = text;
        EditorEditingValue value = _editingValue;
        value.text = text;
        // The new text may be shorter than the old, so offsets from the old one could lie past its
        // end.
        value.selection = _clampSelection(value.selection, text);
        _setEditingValue(value);
        _editRejected = false;
        _sendEditingState();
        return;
    }
    conflict();
}

void EditorPagedTableSurface::_retainDraftBeforeSourceSwap(const EditorPagedTableSurfaceConfiguration &old)
{
    // An edit that is already staged was published at that time, so it is not staged again from
    // the newer state.
    if (_pendingSourceTable || !_activeCellId || !hasPendingChanges())
        return;
    const EditorTableHandle candidate = _candidateFromCurrentValue(_latestTable, *_activeCellId);
    _pendingSourceTable = _latestTable;
    _pendingCandidateTable = candidate;
    _showsDraftActions = true;
    _editRejected = true;
    _stagePendingDraftForSource(_latestTable, &old);
    // Published through the old view, because `_configuration` may already belong to another
    // owner.
    _publishPendingDraft(&old, candidate);
}

void EditorPagedTableSurface::_resetForSourceSwap(const EditorPagedTableSurfaceConfiguration &old)
{
    _closeInputConnection();
    // Asked before `_editingValue` is emptied below, after which `isComposing` would no longer
    // report the composition, and sent to the old owner, who was told of it.
    if (_editingValue.isComposing() && old.onCompositionChanged)
        old.onCompositionChanged(false);
    clearFocus();
    const bool wasActive = _activeCellId.has_value();
    _activeCellId.reset();
    // These fields are emptied here and not through `_clearPendingDraft`, which would report a
    // withdrawal through the new configuration's callback. The draft just handed to the old owner
    // stays in its store.
    _pendingSourceTable = nullptr;
    _pendingCandidateTable = nullptr;
    _pendingSourceRow.reset();
    _pendingSourceRows.reset();
    _showsDraftActions = false;
    _editRejected = false;
    _refusal.reset();
    _acceptedText.reset();
    _applyStagedDraft = false;
    _preferredX.reset();
    _dragging = false;
    _dragCellId.reset();
    _editingValue = {};
    _lastSentValue.reset();
    ++_inputGeneration;
    if (wasActive && old.onActiveCellChanged)
        old.onActiveCellChanged(std::nullopt);
    _rebuild();
}

// Matches by table id and row key, not by content, so a draft can return to a newer version of its
// table. The row must carry a table itself; the measured table that `canonicalTable` falls back to
// is not enough.
bool EditorPagedTableSurface::_draftMatchesSource(const EditorPendingTableDraft &draft) const
{
    const QString &tableId = _configuration.canonicalTable().id();
    const EditorRow &row = _configuration.row;
    if (draft.sourceTable().id() != tableId || draft.candidate().id() != tableId ||
        row.key() != draft.sourceRow().key() || !row.table() || row.table()->id() != draft.sourceTable().id())
        return false;
    return std::any_of(_configuration.sourceRows.begin(), _configuration.sourceRows.end(), [&](const EditorRow &r) {
        return r.key() == row.key() && r.table() && r.table()->id() == tableId;
    });
}

// Puts the draft's cell, text and tables back without calling `onActiveCellChanged`, and leaves
// the rebuild to the caller. A draft whose cell is no longer in the table is ignored.
void EditorPagedTableSurface::_restorePendingDraft(const EditorPendingTableDraftHandle &draft)
{
    if (!draft || !_draftMatchesSource(*draft))
        return;
    const DocumentTableCell *cell = findEditorTableCell(_configuration.canonicalTable(), draft->cellId());
    if (!cell)
        return;
    _closeInputConnection();
    if (hasFocus())
        clearFocus();
    _activeCellId = draft->cellId();
    // Taken from the document and not from the draft, so the restored text still shows as
    // different from what was accepted.
    _acceptedText = cell->text();
    _pendingSourceTable = draft->sourceTableHandle();
    _pendingCandidateTable = std::make_shared<const DocumentTable>(draft->candidate());
    _pendingSourceRow = draft->sourceRow();
    _pendingSourceRows = draft->sourceRows();
    // A draft the document has meanwhile taken comes back without the draft actions or the
    // rejected mark, though its tables stay staged.
    const bool accepted = draft->isAcceptedFor(_currentCanonicalSourceRow(draft->sourceRow().key()));
    _showsDraftActions = !accepted;
    _editRejected = !accepted;
    _editingValue = draft->value();
    _lastSentValue.reset();
}

// --- Public operations ---------------------------------------------------------------------------------

bool EditorPagedTableSurface::hasPendingChanges() const
{
    // A staged source counts as pending even when the texts agree, and so does an active cell that
    // the snapshot no longer has.
    if (!_activeCellId)
        return false;
    if (_pendingSourceTable)
        return true;
    return !holdsCellWithText(*_latestTable, *_activeCellId, _editingValue.text);
}

// Differs from `hasPendingChanges` for a draft whose source equals its candidate, such as one
// saved during a composition: it counts as accepted once the controller's row holds that table. A
// pair with one half missing counts as unaccepted.
bool EditorPagedTableSurface::hasUnacceptedChanges() const
{
    if (!_pendingSourceTable && !_pendingCandidateTable)
        return _activeCellId && !holdsCellWithText(*_latestTable, *_activeCellId, _editingValue.text);
    if (_pendingSourceTable && _pendingCandidateTable && *_pendingSourceTable == *_pendingCandidateTable &&
        _activeCellId && holdsCellWithText(*_pendingCandidateTable, *_activeCellId, _editingValue.text))
        return !_isAcceptedSnapshotForCurrentSource(*_pendingSourceTable, *_pendingCandidateTable, _pendingRowKey());
    return true;
}

// True means nothing is left to save. While input is suspended it just reports the state and
// offers nothing.
bool EditorPagedTableSurface::flushActiveCell()
{
    if (_inputSuspended())
        return !hasPendingChanges();
    if (!_activeCellId)
        return true;
    const DocumentTableCell *cell = findEditorTableCell(*_latestTable, *_activeCellId);
    if (!cell)
        return false;
    const bool pending = _pendingSourceTable || _pendingCandidateTable;
    if (!pending && cell->text() == _editingValue.text)
        return true;
    if (!pending)
        return _editable() && _tryApplyValue(*_activeCellId, _editingValue, _latestTable, cell->text());
    // An equal pair holds no change to offer, so the answer depends on whether the document still
    // has that table.
    if (_pendingSourceTable && _pendingCandidateTable && *_pendingSourceTable == *_pendingCandidateTable &&
        holdsCellWithText(*_pendingCandidateTable, *_activeCellId, _editingValue.text))
        return _isAcceptedSnapshotForCurrentSource(*_pendingSourceTable, *_pendingCandidateTable, _pendingRowKey());
    return false;
}

bool EditorPagedTableSurface::retryActiveCellDraft()
{
    if (_inputSuspended() || !_activeCellId)
        return false;
    if (!_pendingSourceTable && !_pendingCandidateTable)
        return flushActiveCell();
    if (!_pendingSourceTable || !_pendingCandidateTable)
        return false;
    // Only a pair that differs holds something to offer; for an equal pair the result just tells
    // whether the document has it.
    if (*_pendingSourceTable != *_pendingCandidateTable)
        return _retryPendingCandidate(_pendingSourceTable, _pendingCandidateTable);
    return holdsCellWithText(*_pendingCandidateTable, *_activeCellId, _editingValue.text) &&
           _isAcceptedSnapshotForCurrentSource(*_pendingSourceTable, *_pendingCandidateTable, _pendingRowKey());
}

// Offers the stored pair as it is, without merging in a newer `_latestTable`. The owner therefore
// judges the change against the source it was made from.
bool EditorPagedTableSurface::_retryPendingCandidate(EditorTableHandle source, EditorTableHandle candidate)
{
    if (!_editable())
        return false;
    const std::optional<QString> refusal = offerEditorTableChange(_configuration.onTableChanged, *source, *candidate);
    if (refusal) {
        _showsDraftActions = true;
        _editRejected = true;
        _refusal = refusal;
        _publishPendingDraft();
        _rebuild();
        return false;
    }
    _latestTable = candidate;
    const DocumentTableCell *cell = findEditorTableCell(*candidate, *_activeCellId);
    _acceptedText = cell ? std::optional(cell->text()) : std::nullopt;
    _clearPendingDraft();
    _stagePendingDraftForSource(candidate);
    _editRejected = false;
    _refusal.reset();
    _rebuild();
    return true;
}

void EditorPagedTableSurface::discardActiveCellDraft()
{
    if (_inputSuspended() || !_activeCellId)
        return;
    const DocumentTableCell *cell = findEditorTableCell(*_latestTable, *_activeCellId);
    // The text is copied out because `_clearPendingDraft` calls the owner, and the cell pointer is
    // good only while its table is kept.
    const std::optional<QString> text = cell ? std::optional(cell->text()) : std::nullopt;
    _clearPendingDraft();
    _editRejected = false;
    _refusal.reset();
    if (!text) {
        _acceptedText.reset();
        _setEditingValue({});
        // Pending input is discarded explicitly: a cell missing from the snapshot counts as
        // pending, and `_setActiveCell` would otherwise refuse to leave it.
        _setActiveCell(std::nullopt, true);
        return;
    }
    _acceptedText = text;
    _setEditingValue({.text = *text, .selection = _clampSelection(_editingValue.selection, *text)});
    _sendEditingState(true);
    _scheduleInputGeometry(true);
}

// Copies the text on screen, not the candidate's. False covers no active cell, no clipboard and a
// failed write alike.
bool EditorPagedTableSurface::copyActiveCellDraft()
{
    return _activeCellId && _configuration.clipboard &&
           writeEditorCellText(*_configuration.clipboard, _editingValue.text) == EditorCellClipboardWrite::written;
}

// Row, tables and text must all be equal, but caret and composition are not compared, so a draft
// that differs in those alone is still the one held here.
bool EditorPagedTableSurface::holdsPendingDraft(const EditorPendingTableDraft &draft) const
{
    return _pendingSourceTable && _pendingCandidateTable && _pendingSourceRow && _activeCellId && hasPendingChanges() &&
           draft.cellId() == *_activeCellId && _pendingSourceRow->key() == draft.sourceRow().key() &&
           *_pendingSourceRow == draft.sourceRow() && *_pendingSourceTable == draft.sourceTable() &&
           *_pendingCandidateTable == draft.candidate() && _editingValue.text == draft.value().text &&
           holdsCellWithText(*_pendingCandidateTable, *_activeCellId, draft.value().text);
}

std::optional<std::pair<DocumentTable, DocumentTable>> EditorPagedTableSurface::retainedTableCandidate() const
{
    // The comparison is true when just one half of the pair is set; such an edit cannot be
    // described as two tables.
    if (!_activeCellId || (_pendingSourceTable == nullptr) != (_pendingCandidateTable == nullptr))
        return std::nullopt;
    const EditorTableHandle source = _pendingSourceTable ? _pendingSourceTable : _latestTable;
    const EditorTableHandle candidate =
        _pendingCandidateTable ? _pendingCandidateTable : _candidateFromCurrentValue(source, *_activeCellId);
    // Catches typed text that the table refused, for which the candidate came back unchanged.
    if (!holdsCellWithText(*candidate, *_activeCellId, _editingValue.text))
        return std::nullopt;
    return std::pair{*source, *candidate};
}

// --- Find reveal --------------------------------------------------------------------------------------

void EditorPagedTableSurface::_handleFindReveal()
{
    // Generation 0 means no reveal was asked for. The local number is checked beside the
    // configuration's, because the owner's record may not have caught up yet.
    const int generation = _configuration.matchRevealGeneration;
    if (generation == 0 || generation == _configuration.handledMatchRevealGeneration ||
        generation == _handledMatchReveal)
        return;
    const std::optional<EditorContentMatch> &match = _configuration.currentMatch;
    const DocumentTable &table = _configuration.canonicalTable();
    // Returns without marking the generation as handled, so a later configuration with a fitting
    // match can still be revealed.
    if (!match || !match->cellId || match->tableId != table.id())
        return;
    // Recorded before the reveal, whose callbacks may lead back here and would otherwise start it
    // again.
    _handledMatchReveal = generation;
    // The match carries the full cell text it was found in. If the cell has changed since, its
    // offsets no longer fit and nothing is selected, yet the reveal is still reported as handled.
    if (holdsCellWithText(table, *match->cellId, match->text))
        revealCell(*match->cellId, {match->start, match->end});
    if (_configuration.onMatchRevealHandled)
        _configuration.onMatchRevealHandled(generation);
}

std::optional<QRectF> EditorPagedTableSurface::revealCell(const QString &cellId, EditorTextRange range)
{
    const DocumentTableCell *cell = findEditorTableCell(_configuration.canonicalTable(), cellId);
    if (!_cellLayout(cellId) || !cell)
        return std::nullopt;
    const int length = static_cast<int>(cell->text().size());
    // A range found in longer text is cut to the cell: with 4 characters, 2 to 9 becomes 2 to 4.
    const EditorTextSelection selection =
        EditorTextSelection::range(std::clamp(range.start, 0, length), std::clamp(range.end, 0, length));
    // While input is suspended the rectangle is still returned, but the active cell stays and the
    // owner is not asked to scroll.
    if (_inputSuspended())
        return _worldRectForRange(cellId, selection);
    // A composition in another cell is not interrupted: the range is scrolled into view without
    // being selected. In the same cell the composition is kept.
    if (!_editingValue.isComposing() || _activeCellId == cellId)
        _setActiveCell(cellId, false, true, selection);
    const std::optional<QRectF> rect = _worldRectForRange(cellId, selection);
    if (rect && _configuration.onRevealRect)
        _configuration.onRevealRect(*rect);
    return rect;
}

} // namespace orvel
