/*
 * Edits one cell at a time and changes the table's rows and columns. _beginEditing puts the cell's
 * text in a notifier, _syncCellEditor hands that to the editor widget, and input comes back
 * through _acceptCellValue, which builds a new table and offers it to onTableChanged. An accepted
 * table becomes _latestTable; a refused one is held as a pair of source and candidate, published
 * as a draft, until it is retried, discarded or followed by an accepted edit. While such a pair or
 * a composition is open, moving to another cell and structural changes are held back. Editor
 * transitions freeze the cell value and put it back afterwards.
 */
#include "core/errors/errors.h"
#include "editor/cells/editor_cell_clipboard.h"
#include "editor/cells/editor_cell_editable.h"
#include "editor/cells/editor_cell_list_input.h"
#include "editor/cells/editor_focus_traversal.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_inline_markdown.h"
#include "editor/layout/editor_cell_text_style.h"
#include "editor/tables/editor_table_grid.h"
#include "editor/tables/editor_table_viewport.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// These kinds let _acceptCellValue apply list handling and typed Markdown; text of other kinds is
// taken as it comes.
bool isTypedKind(EditorCellInputKind kind)
{
    return kind == EditorCellInputKind::platform || kind == EditorCellInputKind::keyboard ||
           kind == EditorCellInputKind::softNewline;
}

// A missing id and an unknown cell both give an empty string, so a caller cannot tell a vanished
// cell from an empty one.
QString cellTextOf(const DocumentTable &table, const std::optional<QString> &cellId)
{
    const DocumentTableCell *cell = cellId ? findEditorTableCell(table, *cellId) : nullptr;
    return cell ? cell->text() : QString();
}

} // namespace

// --- The cell editor ------------------------------------------------------------------------

void EditorTableViewport::_syncCellEditor()
{
    // Closing an editor is not done here: without an active cell or notifier the method leaves
    // things as they are, and _disposeCellEditor does the closing.
    if (!_activeCellId || !_cellController)
        return;
    const DocumentTable &table = displayTable();
    const std::optional<std::pair<int, int>> position = editorTableCellPosition(table, *_activeCellId);
    const DocumentTableCell *cell = findEditorTableCell(table, *_activeCellId);
    if (!cell)
        return;
    const QString &text = _cellController->value().text;
    // The span is built from the editor's text, so when the cell's text differs, the format ranges
    // are first moved onto the editor's text; ranges made for another text would not fit.
    const DocumentTextFormat format =
        cell->text() == text ? cell->format() : cell->format().rebaseText(cell->text(), text);
    const DocumentBlockStyle &block = cell->format().style().block();
    // The header style applies to row 0 of a table with a header row. The position is read only
    // after the cell was found, as both lookups use the same id and table.
    const EditorTextStyle style = _grid->cellStyle(*cell, table.headerRow() && position->first == 0);
    // A full configuration is built on each sync, also for an existing editor, so that scale,
    // table handle and suspension follow the panel. The callbacks read the panel's members when
    // they run, not when they are made.
    EditorCellEditableConfiguration configuration{
        .controller = _cellController,
        .span = editorCellTextSpan(text, format, style),
        .style = style,
        .textScale = _configuration.textScale,
        .textAlign = editorTextAlignFor(block.alignment()),
        .textDirection = layoutDirection(),
        .hangingListPrefixes = block.list() == DocumentListStyle::none,
        .table = _displayTableHandle(),
        .documentController = _configuration.controller,
        .onChanged =
            [this](const EditorEditingValue &value, EditorCellInputKind kind) { _acceptCellValue(value, kind); },
        .onUndo = [this] { _undoRequest(false); },
        .onRedo = [this] { _undoRequest(true); },
        .onNavigate = [this](bool backward) { _navigateCell(backward); },
        .clipboard = _configuration.clipboard,
        .inputSuspended = _inputSuspended(),
        .showMessage = _configuration.showMessage,
        .onRevealRect =
            [this](const QRectF &caret) {
                // The caret rectangle is in the editor's own coordinates; adding the editor's
                // position turns it into those of the grid it lies in.
                if (_cellEditor)
                    _grid->reveal(caret.translated(_cellEditor->pos()));
            },
    };
    // A widget is made only when there is none, so ordinary typing keeps the same editor and its
    // focus.
    if (!_cellEditor) {
        _cellEditor = new EditorCellEditable(std::move(configuration), _grid);
        _cellEditor->setObjectName(u"creator-table-cell-editor-"_s + *_activeCellId);
        // An editor made during a freeze must not take the focus; rollBackInputSuspension sets
        // StrongFocus again.
        if (_freeze.isFrozen())
            _cellEditor->setFocusPolicy(Qt::NoFocus);
    } else {
        _cellEditor->setConfiguration(std::move(configuration));
    }
}

void EditorTableViewport::_disposeCellEditor()
{
    if (EditorCellEditable *editor = _cellEditor) {
        editor->suspendInput();
        editor->hide();
        // The old editor may be running the key that ended it: it goes after the event.
        editor->deleteLater();
    }
    // Both are cleared at once although the widget lives on until the event loop deletes it, so
    // that _syncCellEditor makes a new editor instead of configuring the old one. _activeCellId is
    // left to the caller.
    _cellEditor = nullptr;
    _cellController = nullptr;
}

void EditorTableViewport::_setEditorValueFromModel(const QString &text)
{
    if (!_cellController)
        return;
    const EditorEditingValue &current = _cellController->value();
    const int length = static_cast<int>(text.size());
    EditorTextSelection selection = EditorTextSelection::collapsed(length);
    // A valid selection survives but is clamped to the new text: offset 12 becomes 5 in a text of
    // 5 units. Without one the caret goes to the end.
    if (current.selection.isValid()) {
        selection = current.selection;
        selection.baseOffset = std::clamp(selection.baseOffset, 0, length);
        selection.extentOffset = std::clamp(selection.extentOffset, 0, length);
    }
    // Read before setValue, because the new value carries no composition and the listener has to
    // be told that one ended.
    const bool wasComposing = current.isComposing();
    _cellController->setValue({.text = text, .selection = selection});
    if (wasComposing && _configuration.onCompositionChanged)
        _configuration.onCompositionChanged(false);
}

// Refuses while closing would lose a composition or a pending draft, and while input is suspended.
// _selectedCellId is kept, so the insert actions still know their place.
bool EditorTableViewport::_stopEditing()
{
    if (_inputSuspended() || _hasActiveComposition() || _pendingSourceTable)
        return false;
    _disposeCellEditor();
    _activeCellId.reset();
    _rebuild();
    return true;
}

void EditorTableViewport::_cellTapped(const QString &cellId, std::optional<EditorTextPosition> position)
{
    _beginEditing(cellId, position);
}

// Opens the editor on a cell, or resumes it if that cell is already being edited. The request is
// dropped silently when input is suspended, the table is read-only, the cell is unknown, or
// another cell holds a pending draft or composition. With revealInserted the cell goes to
// _revealInsertedCell instead of just getting the keyboard.
void EditorTableViewport::_beginEditing(const QString &cellId, std::optional<EditorTextPosition> position,
                                        bool revealInserted)
{
    if (_inputSuspended() || !_configuration.onTableChanged)
        return;
    if (_activeCellId != cellId && (_pendingSourceTable || _hasActiveComposition()))
        return;
    const DocumentTableCell *cell = findEditorTableCell(displayTable(), cellId);
    if (!cell)
        return;
    const std::optional<std::pair<int, int>> at = editorTableCellPosition(*_latestTable, cellId);
    bool jump = false;
    if (revealInserted && at) {
        const int row = at->first;
        const int last = static_cast<int>(_latestTable->rows().size()) - 1;
        // A row counts as near when it or a direct neighbour is mounted. With rows 10 to 20
        // mounted, row 21 is near, but for row 40 the anchor is moved there and the deferred work
        // below jumps to offset 0.
        const bool mounted = _grid->rowIsMounted(row) || (row > 0 && _grid->rowIsMounted(row - 1)) ||
                             (row < last && _grid->rowIsMounted(row + 1));
        if (!mounted) {
            _setAnchorRow(row);
            _anchorJumpPending = true;
            jump = true;
        }
    }
    if (_configuration.onTableFocused)
        _configuration.onTableFocused();
    _selectedCellId = cellId;

    // The open editor keeps its notifier; a new one would start from the table's text and lose the
    // selection, the composition or a refused edit.
    if (_activeCellId == cellId && _cellController) {
        if (revealInserted)
            _afterFrame([this, cellId] { _revealInsertedCell(cellId); });
        else if (_cellEditor)
            _cellEditor->requestKeyboard();
        _rebuild();
        return;
    }

    // The old editor goes first so that _rebuild makes a widget named after the new cell. The
    // source row is captured now, before any edit, because a later draft needs the row as it was.
    _disposeCellEditor();
    _capturePendingSource(_latestTable);
    _activeCellId = cellId;
    _editFailed = false;
    _failedCellId.reset();
    _refusal.reset();
    const int length = static_cast<int>(cell->text().size());
    // Without a tapped position the caret goes to the end. A given offset is clamped, so 9 in a
    // text of 4 units becomes 4.
    const EditorTextPosition caret = position.value_or(EditorTextPosition{length, EditorTextAffinity::downstream});
    _cellController = std::make_shared<EditorCellValueNotifier>(EditorEditingValue{
        .text = cell->text(),
        .selection = EditorTextSelection::collapsed(std::clamp(caret.offset, 0, length), caret.affinity)});
    _rebuild();

    EditorDocumentController *controller = _configuration.controller;
    const EditorInputCapability capability = controller->captureInputCapability();
    // By the time the deferred work runs, another cell, notifier or controller may be in place,
    // and these copies let it notice. Holding the shared pointer also keeps the notifier's address
    // from being used again, so comparing pointers is enough.
    const std::shared_ptr<EditorCellValueNotifier> notifier = _cellController;
    _afterFrame([this, cellId, controller, capability, notifier, jump, revealInserted] {
        if (_inputSuspended() || _activeCellId != cellId || _cellController != notifier ||
            _configuration.controller != controller || !capability.isCurrentFor(*controller))
            return;
        if (jump) {
            _grid->jumpVertical(0);
            _anchorJumpPending = false;
            _rememberVerticalOffset();
        }
        if (revealInserted)
            _revealInsertedCell(cellId);
        else if (_cellEditor)
            _cellEditor->requestKeyboard();
    });
}

// --- Accepting values ---------------------------------------------------------------------------

void EditorTableViewport::_acceptCellValue(const EditorEditingValue &value, EditorCellInputKind kind)
{
    // _applyingCellValue blocks a nested call, should setting the notifier or offering the table
    // lead back here before the first edit is done.
    if (_inputSuspended() || _applyingCellValue || !_configuration.onTableChanged || !isValidEditorCellValue(value) ||
        !_activeCellId || !_cellController)
        return;
    const DocumentTableCell *cell = findEditorTableCell(displayTable(), *_activeCellId);
    const EditorEditingValue editorValue = _cellController->value();
    // The input was made over the notifier's text. If the shown cell holds another text, format
    // ranges could not be carried over correctly, so the input is dropped.
    if (!cell || cell->text() != editorValue.text)
        return;

    const bool typed = isTypedKind(kind);
    EditorCellListInputResult formatted{value, {}};
    // List handling in plain text is only for typed input in a cell whose block has no list style
    // of its own. The last argument tells a soft newline from other typing.
    if (typed && cell->format().style().block().list() == DocumentListStyle::none)
        formatted = formatEditorCellListInputWithEdits(editorValue, value,
                                                       kind != EditorCellInputKind::softNewline);
    const bool wasComposing = editorValue.isComposing();
    _applyingCellValue = true;
    const QString cellId = *_activeCellId;
    try {
        EditorEditingValue next = formatted.value;
        // Only the selection or the composing range changed, so no table is built or offered. A
        // pending draft is published again because it stores the whole editing value.
        if (next.text == editorValue.text && formatted.edits.isEmpty()) {
            _cellController->setValue(next);
            if (_pendingSourceTable)
                _publishPendingValue();
        } else {
            DocumentTextFormat format = cell->format();
            // Without list edits the change is worked out from the old and new text. List edits
            // carry exact ranges and are applied in turn: an edit from 2 to 4 with three new units
            // tells the format that two units became three.
            if (formatted.edits.isEmpty()) {
                format = format.rebaseText(editorValue.text, next.text);
            } else {
                for (const EditorCellListInputEdit &edit : formatted.edits)
                    format = format.replaceRange(edit.start, edit.end, static_cast<int>(edit.text.size()));
            }
            // Typed Markdown is tried only when no list edit was made. A result replaces text and
            // format together, so that the ranges keep fitting the text.
            if (typed && formatted.edits.isEmpty()) {
                if (std::optional<EditorCellMarkdownResult> markdown =
                        applyTypedCellMarkdown(editorValue, next, format)) {
                    format = markdown->format;
                    next = markdown->value;
                }
            }
            // A further edit of a refused cell starts from the draft's source table, not from the
            // refused candidate, so each offer is one cell change against the table the draft
            // began with.
            const EditorTableHandle base = _pendingSourceTable ? _pendingSourceTable : _latestTable;
            // updateCell runs before the notifier is touched: if it throws one of the errors
            // caught below, the editor keeps its former value and the cell is marked as failed.
            const auto after = std::make_shared<const DocumentTable>(
                base->updateCell(cellId, {.text = next.text, .format = format}));
            // Set before the offer, so that code run by the callback already finds the new text in
            // the editor.
            _cellController->setValue(next);
            const std::optional<QString> refusal = offerEditorTableChange(_configuration.onTableChanged, *base, *after);
            if (!refusal) {
                // The accepted table is taken over at once, without waiting for the document to
                // hand it back. _clearPending has to come before _capturePendingSource, since it
                // also empties the source row that the capture fills.
                _latestTable = after;
                _clearPending();
                _capturePendingSource(after);
                _editFailed = false;
                _failedCellId.reset();
                _refusal.reset();
            } else {
                // The first refusal fixes the source; later ones replace only the candidate, so a
                // retry offers the newest text against the original table.
                if (!_pendingSourceTable)
                    _pendingSourceTable = base;
                _pendingCandidateTable = after;
                _capturePendingSource(_pendingSourceTable);
                _editFailed = true;
                _failedCellId = cellId;
                _refusal = refusal;
                _publishPendingValue();
            }
        }
    } catch (const FormatError &) {
        _editFailed = true;
        _failedCellId = cellId;
    } catch (const ArgumentError &) {
        _editFailed = true;
        _failedCellId = cellId;
    } catch (...) {
        // Other exceptions go on to the caller, but the guard is lifted first, or later input
        // would be ignored for good.
        _applyingCellValue = false;
        throw;
    }
    _applyingCellValue = false;
    // Compared with the state before the edit, so the listener hears of a start or an end and not
    // of typing within a composition.
    const bool composing = _hasActiveComposition();
    if (composing != wasComposing && _configuration.onCompositionChanged)
        _configuration.onCompositionChanged(composing);
    _rebuild();
}

// --- Pending source and drafts --------------------------------------------------------------------

void EditorTableViewport::_capturePendingSource(EditorTableHandle table,
                                                const EditorTableViewportConfiguration *fallback)
{
    // A row captured earlier is kept as long as it holds an equal table, which spares a new search
    // on each accepted keystroke that changes nothing.
    if (_pendingSourceRow && _pendingSourceRow->table() == *table && _pendingSourceRows)
        return;
    // _adoptExternalTable passes the earlier configuration, whose row and rows belong to the table
    // being captured when the present ones have already moved on.
    const EditorTableViewportConfiguration &source = fallback ? *fallback : _configuration;
    const std::optional<EditorTableSourceRow> found = editorTableSourceRow(
        *_configuration.controller, _configuration.rowKey, *table, source.row, source.sourceRows);
    // Both fields are set or emptied together; when they are empty, _publishPendingValue stores no
    // draft.
    _pendingSourceRow = found ? std::optional(found->row) : std::nullopt;
    _pendingSourceRows = found ? std::optional(found->rows) : std::nullopt;
}

void EditorTableViewport::_publishPendingValue()
{
    // A draft needs the complete set: source row and rows, both tables, cell, notifier and a store
    // of this controller. If one is missing, the edit stays on screen without a stored draft.
    EditorPendingTableDraftStore *store = _ownedDraftStore();
    if (!_pendingSourceRow || !_pendingSourceRows || !_pendingSourceTable || !_pendingCandidateTable ||
        !_activeCellId || !_cellController || !store)
        return;
    // A draft the store or its own checks refuse leaves the edit on screen with its error sign.
    try {
        auto draft = std::make_shared<const EditorPendingTableDraft>(*_activeCellId, _pendingSourceTable,
                                                                     *_pendingSourceRow, *_pendingSourceRows,
                                                                     *_pendingCandidateTable, _cellController->value());
        store->retain(draft);
        // Assigned only after retain has returned, so a refused draft leaves the field with the
        // one stored before.
        _retainedDraft = std::move(draft);
    } catch (const OrvelError &) {
        _editFailed = true;
        _failedCellId = _activeCellId;
    }
}

void EditorTableViewport::_clearPending()
{
    // The stored draft is removed while the handle still gives its row key and table id. The
    // editor and the error state are not touched here; callers reset them as they need.
    if (_retainedDraft) {
        if (EditorPendingTableDraftStore *store = _ownedDraftStore())
            store->remove(_retainedDraft->sourceRow().key(), _retainedDraft->sourceTable().id(), _retainedDraft);
    }
    _pendingSourceTable = nullptr;
    _pendingCandidateTable = nullptr;
    _retainedDraft = nullptr;
    _pendingSourceRow.reset();
    _pendingSourceRows.reset();
}

// True when the retained draft matches this source, candidate, cell and editor text, and the
// document's present row counts as having accepted it. Callers ask this for equal tables, where
// comparing the tables alone cannot show whether the text was taken.
bool EditorTableViewport::_hasAcceptedRetainedSnapshot(const DocumentTable &source,
                                                       const DocumentTable &candidate) const
{
    if (!_retainedDraft || !_activeCellId)
        return false;
    const EditorPendingTableDraft &draft = *_retainedDraft;
    const QString editorText = _cellController ? _cellController->value().text : QString();
    return draft.sourceTable() == source && draft.candidate() == candidate && draft.cellId() == *_activeCellId &&
           cellTextOf(candidate, _activeCellId) == editorText && draft.isAcceptedFor(_currentRow());
}

void EditorTableViewport::_restoreRetainedDraft()
{
    EditorPendingTableDraftStore *store = _ownedDraftStore();
    if (!store)
        return;
    const EditorPendingTableDraftHandle draft = store->forRow(_configuration.rowKey, _configuration.table->id());
    if (!draft || draft->sourceRow().key() != _configuration.rowKey)
        return;
    const std::optional<EditorRow> current = _currentRow();
    const QString source = draft->sourceTable().fingerprint();
    // The fingerprints of the draft's source, the controller's present row and the configured
    // table must all agree. Otherwise the document has moved on: the table is shown without the
    // draft, which stays in the store.
    if (!current || !current->table() || current->table()->fingerprint() != source ||
        _configuration.table->fingerprint() != source || !findEditorTableCell(draft->candidate(), draft->cellId()))
        return;
    // The fields of a pending edit are filled directly instead of through _beginEditing, so no
    // keyboard is requested and onTableFocused is not called. The _rebuild in the constructor then
    // makes the editor from the notifier.
    _pendingSourceTable = draft->sourceTableHandle();
    _pendingCandidateTable = std::make_shared<const DocumentTable>(draft->candidate());
    _pendingSourceRow = draft->sourceRow();
    _pendingSourceRows = draft->sourceRows();
    _retainedDraft = draft;
    _activeCellId = draft->cellId();
    _selectedCellId = draft->cellId();
    _cellController = std::make_shared<EditorCellValueNotifier>(draft->value());
    // Has to follow the assignments above, since hasUnacceptedChanges reads them.
    _editFailed = hasUnacceptedChanges();
    if (_editFailed)
        _failedCellId = draft->cellId();
}

void EditorTableViewport::_retainUnacceptedText()
{
    // A composition the document has not taken yet stays a draft in the store, which outlives
    // this viewport (and a swap to another document), instead of vanishing with the editor.
    if (!_activeCellId || !_hasActiveComposition() || _pendingSourceTable)
        return;
    // Source and candidate are the same table here; the unfinished text travels in the draft's
    // editing value.
    _pendingSourceTable = _latestTable;
    _pendingCandidateTable = _latestTable;
    _capturePendingSource(_latestTable);
    _publishPendingValue();
}

// --- Queries ------------------------------------------------------------------------------------

bool EditorTableViewport::flushActiveCell() const
{
    if (!_pendingSourceTable)
        return true;
    if (_inputSuspended())
        return false;
    // Different tables count as unaccepted. Equal ones pass only if the document has taken the
    // retained draft.
    return *_pendingSourceTable == *_pendingCandidateTable &&
           _hasAcceptedRetainedSnapshot(*_pendingSourceTable, *_pendingCandidateTable);
}

bool EditorTableViewport::hasUnacceptedChanges() const
{
    // Without a pending pair the editor's text is compared with the latest table, so a difference
    // counts even if no offer was refused.
    if (!_pendingSourceTable || !_pendingCandidateTable) {
        if (!_activeCellId)
            return false;
        const QString editorText = _cellController ? _cellController->value().text : QString();
        return cellTextOf(*_latestTable, _activeCellId) != editorText;
    }
    // Equal tables do not prove acceptance, because a kept composition is stored in that form; the
    // draft has to be checked too.
    if (*_pendingSourceTable == *_pendingCandidateTable)
        return !_hasAcceptedRetainedSnapshot(*_pendingSourceTable, *_pendingCandidateTable);
    return true;
}

bool EditorTableViewport::holdsPendingDraft(const EditorPendingTableDraft &draft) const
{
    // Tables are compared by content and the value by its text, so a draft that differs only in
    // its selection still counts as held.
    return _pendingSourceTable && _pendingCandidateTable && *_pendingSourceTable == draft.sourceTable() &&
           *_pendingCandidateTable == draft.candidate() && _activeCellId == draft.cellId() && _cellController &&
           _cellController->value().text == draft.value().text;
}

// --- Pending-cell actions --------------------------------------------------------------------------

bool EditorTableViewport::copyActiveCellDraft()
{
    // Copies the editor's text whether or not a draft is pending, and reports true only when the
    // clipboard write succeeded.
    return _cellController && _configuration.clipboard &&
           writeEditorCellText(*_configuration.clipboard, _cellController->value().text) ==
               EditorCellClipboardWrite::written;
}

bool EditorTableViewport::_retryPendingCellDraft()
{
    if (_inputSuspended())
        return false;
    if (!_pendingSourceTable)
        return true;
    if (!_pendingCandidateTable)
        return false;
    // Equal tables leave nothing to offer, so the answer is whether the draft has been accepted in
    // the meantime.
    if (*_pendingSourceTable == *_pendingCandidateTable)
        return _hasAcceptedRetainedSnapshot(*_pendingSourceTable, *_pendingCandidateTable);
    if (!_configuration.onTableChanged)
        return false;
    const std::optional<QString> refusal =
        offerEditorTableChange(_configuration.onTableChanged, *_pendingSourceTable, *_pendingCandidateTable);
    // A refusal renews only the reason; the draft stays as it is for another try.
    if (refusal) {
        _refusal = refusal;
        _rebuild();
        return false;
    }
    // The local handle carries the table past _clearPending, which empties the member.
    const EditorTableHandle candidate = _pendingCandidateTable;
    _latestTable = candidate;
    _clearPending();
    _capturePendingSource(candidate);
    _editFailed = false;
    _failedCellId.reset();
    _refusal.reset();
    _rebuild();
    return true;
}

bool EditorTableViewport::discardActiveCellDraft()
{
    if (_inputSuspended() || !_pendingSourceTable)
        return false;
    // Read from the latest table, because displayTable would still give the refused candidate. The
    // text is copied before the pending state is cleared.
    const DocumentTableCell *cell = _activeCellId ? findEditorTableCell(*_latestTable, *_activeCellId) : nullptr;
    const std::optional<QString> text = cell ? std::optional(cell->text()) : std::nullopt;
    _clearPending();
    _editFailed = false;
    _failedCellId.reset();
    _refusal.reset();
    // If the latest table no longer has the cell, there is no text to go back to and the editor is
    // closed.
    if (text) {
        _setEditorValueFromModel(*text);
    } else {
        _disposeCellEditor();
        _activeCellId.reset();
    }
    _rebuild();
    return true;
}

// --- Menus ----------------------------------------------------------------------------------------

void EditorTableViewport::_captureMenuSnapshot()
{
    // A menu opened while input is suspended gets no snapshot, so its items do nothing later.
    if (_inputSuspended()) {
        _menuSnapshot.reset();
        return;
    }
    EditorDocumentController *controller = _configuration.controller;
    // The table pointer serves as an identity to compare and is not read through.
    _menuSnapshot = CellMenuSnapshot{controller,
                                     controller->captureInputCapability(),
                                     controller->revision(),
                                     _displayTableHandle().get(),
                                     _activeCellId,
                                     _cellController ? std::optional(_cellController->value()) : std::nullopt};
}

bool EditorTableViewport::_takeCurrentMenuSnapshot()
{
    // Taking the snapshot out of the member lets one opening of a menu run at most one action.
    const std::optional<CellMenuSnapshot> snapshot = std::exchange(_menuSnapshot, std::nullopt);
    if (!snapshot || _disposed || _inputSuspended())
        return false;
    EditorDocumentController *controller = _configuration.controller;
    const std::optional<EditorEditingValue> value =
        _cellController ? std::optional(_cellController->value()) : std::nullopt;
    // Controller, revision, table, cell, editing value and input capability must all be as they
    // were at opening. Otherwise the item was chosen for a state that is gone, and the choice is
    // dropped.
    return controller == snapshot->controller && _displayTableHandle().get() == snapshot->table &&
           _activeCellId == snapshot->cellId && value == snapshot->value &&
           snapshot->capability.isCurrentFor(*controller) && controller->revision() == snapshot->revision;
}

void EditorTableViewport::_fillTableMenu()
{
    // clear also deletes the menu's own actions with their connections, so handlers do not pile up
    // over repeated openings.
    _tableMenu->clear();
    const DocumentTable &table = displayTable();
    // The selected id may no longer be in the shown table. Inserting above or to the left needs a
    // selected cell; the other two insert at the end without one.
    const bool selected = _selectedCellId && findEditorTableCell(table, *_selectedCellId);
    const auto add = [this](const QString &value, const QString &text, bool enabled) {
        QAction *action = _tableMenu->addAction(text);
        action->setObjectName(value);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, value] { _runMenuAction(value); });
    };
    add(u"row-above"_s, u"Üstüne satır ekle"_s, selected);
    add(u"row-below"_s, u"Altına satır ekle"_s, true);
    add(u"column-left"_s, u"Soluna sütun ekle"_s, selected);
    add(u"column-right"_s, u"Sağına sütun ekle"_s, true);
    _tableMenu->addSeparator();
    // The last row and the last column cannot be removed; _removeSelected checks the same limit.
    add(u"remove-row"_s, u"Satırı sil"_s, selected && table.rows().size() > 1);
    add(u"remove-column"_s, u"Sütunu sil"_s, selected && table.columns().size() > 1);
    if (_configuration.onOpenTableEditor) {
        _tableMenu->addSeparator();
        add(u"advanced"_s, u"Tablo seçenekleri…"_s, true);
    }
}

// Serves both menus, and the snapshot check comes before every action. A value that matches none
// of the strings does nothing.
void EditorTableViewport::_runMenuAction(const QString &value)
{
    if (!_takeCurrentMenuSnapshot())
        return;
    if (value == u"copy"_s)
        copyActiveCellDraft();
    else if (value == u"retry"_s)
        _retryPendingCellDraft();
    else if (value == u"discard"_s)
        discardActiveCellDraft();
    else if (value == u"row-above"_s || value == u"row-below"_s)
        _insertRow(value == u"row-above"_s);
    else if (value == u"column-left"_s || value == u"column-right"_s)
        _insertColumn(value == u"column-left"_s);
    else if (value == u"remove-row"_s || value == u"remove-column"_s)
        _removeSelected(value == u"remove-column"_s);
    else if (value == u"advanced"_s && _configuration.onOpenTableEditor)
        _configuration.onOpenTableEditor();
}

// --- Navigation, undo and structure ------------------------------------------------------------------

void EditorTableViewport::_undoRequest(bool redo)
{
    // Stepping through the history waits for the composition to end and for the cell's draft to be
    // accepted, so the document does not change beneath text it has not taken.
    if (_inputSuspended() || _hasActiveComposition() || !flushActiveCell())
        return;
    const auto &step = redo ? _configuration.onRedo : _configuration.onUndo;
    if (step)
        step();
}

void EditorTableViewport::_navigateCell(bool backward)
{
    if (_inputSuspended() || _hasActiveComposition() || !flushActiveCell())
        return;
    QStringList cells;
    for (const DocumentTableRow &row : _latestTable->rows()) {
        for (const DocumentTableCell &cell : row.cells())
            cells.append(cell.id());
    }
    // Cells are numbered row by row. In a table of 2 rows and 3 columns, going on from index 5
    // gives 6, the cell count, which adds a row. Without an active cell the index is -1, so going
    // on starts at cell 0.
    const qsizetype index = _activeCellId ? cells.indexOf(*_activeCellId) : -1;
    const qsizetype target = backward ? index - 1 : index + 1;
    if (!backward && target == cells.size() && _configuration.onTableChanged) {
        _insertRow();
        return;
    }
    if (target >= 0 && target < cells.size()) {
        _beginEditing(cells[target], std::nullopt, true);
        return;
    }
    // There is no cell in that direction, so the focus leaves the table the way the user was
    // going.
    if (_cellEditor)
        moveEditorFocus(*_cellEditor, !backward);
}

void EditorTableViewport::_insertRow(bool above)
{
    if (_inputSuspended() || _hasActiveComposition() || _pendingSourceTable || !_configuration.onTableChanged)
        return;
    const std::optional<std::pair<int, int>> selected =
        _selectedCellId ? editorTableCellPosition(*_latestTable, *_selectedCellId) : std::nullopt;
    // With row index 1 of 4 selected, above gives 1 and below gives 2; without a selection they
    // give 0 and 4, the start and the end.
    const int index = selected ? selected->first + (above ? 0 : 1)
                               : (above ? 0 : static_cast<int>(_latestTable->rows().size()));
    const auto after = std::make_shared<const DocumentTable>(_latestTable->insertRow(index));
    _applyTableChange(_latestTable, after);
    // _applyTableChange stores this very handle only when the change was accepted, so comparing
    // handles tells whether there is a new row to edit.
    if (_latestTable == after)
        _beginEditing(after->rows()[index].cells().first().id(), std::nullopt, true);
}

void EditorTableViewport::_insertColumn(bool left)
{
    if (_inputSuspended() || _hasActiveComposition() || _pendingSourceTable || !_configuration.onTableChanged)
        return;
    const std::optional<std::pair<int, int>> selected =
        _selectedCellId ? editorTableCellPosition(*_latestTable, *_selectedCellId) : std::nullopt;
    const int index = selected ? selected->second + (left ? 0 : 1)
                               : (left ? 0 : static_cast<int>(_latestTable->columns().size()));
    const auto after = std::make_shared<const DocumentTable>(_latestTable->insertColumn(index));
    _applyTableChange(_latestTable, after);
    // The selected position comes from the table before the change, but a new column leaves row
    // indexes alone. Without a selection the cell in the first row is opened.
    if (_latestTable == after)
        _beginEditing(after->rows()[selected ? selected->first : 0].cells()[index].id(), std::nullopt, true);
}

void EditorTableViewport::_removeSelected(bool column)
{
    if (_inputSuspended() || _hasActiveComposition() || _pendingSourceTable || !_configuration.onTableChanged)
        return;
    const std::optional<std::pair<int, int>> selected =
        _selectedCellId ? editorTableCellPosition(*_latestTable, *_selectedCellId) : std::nullopt;
    // One row and one column must remain, whatever the menu offered.
    if (!selected || (column ? _latestTable->columns().size() : _latestTable->rows().size()) < 2)
        return;
    const auto [row, col] = *selected;
    const auto after =
        std::make_shared<const DocumentTable>(column ? _latestTable->removeColumn(_latestTable->columns()[col])
                                                     : _latestTable->removeRow(_latestTable->rows()[row].id()));
    // The editor is closed before the offer because its cell may be about to go. With the
    // selection cleared, _applyTableChange also reports a refusal through showMessage.
    _disposeCellEditor();
    _activeCellId.reset();
    _selectedCellId.reset();
    _applyTableChange(_latestTable, after);
    if (_latestTable != after)
        return;
    // After a removal the old index names the row that moved up, so it is kept and clamped only at
    // the end: removing row 3 of rows 0 to 3 leads to row 2.
    const int nextRow = column ? row : std::min(row, static_cast<int>(after->rows().size()) - 1);
    const int nextColumn = column ? std::min(col, static_cast<int>(after->columns().size()) - 1) : col;
    _beginEditing(after->rows()[nextRow].cells()[nextColumn].id());
}

void EditorTableViewport::_applyTableChange(EditorTableHandle before, EditorTableHandle after)
{
    if (_inputSuspended())
        return;
    // Without a callback an empty reason stands for a refusal, so a read-only table is not
    // changed.
    const std::optional<QString> refusal = _configuration.onTableChanged
                                               ? offerEditorTableChange(_configuration.onTableChanged, *before, *after)
                                               : std::optional(QString());
    if (!refusal) {
        _latestTable = after;
        _editFailed = false;
        _failedCellId.reset();
        _refusal.reset();
    } else {
        // The error sign appears either way; without a selected cell to tie it to, the reason is
        // sent to showMessage as well.
        _editFailed = true;
        _failedCellId = _selectedCellId;
        _refusal = refusal;
        if (!_selectedCellId && _configuration.showMessage)
            _configuration.showMessage(_errorText(), kEditorTableMessageDuration);
    }
    _rebuild();
}

// --- Outside changes ----------------------------------------------------------------------------------

void EditorTableViewport::_adoptExternalTable(EditorTableHandle table,
                                              const EditorTableViewportConfiguration &previous)
{
    const EditorTableHandle before = _latestTable;
    // Taken over even while a draft is pending; the draft keeps its own source and candidate, and
    // displayTable goes on showing the candidate.
    _latestTable = table;
    if (_inputSuspended() || _pendingSourceTable || !_activeCellId)
        return;
    const DocumentTableCell *next = findEditorTableCell(*table, *_activeCellId);
    const DocumentTableCell *old = findEditorTableCell(*before, *_activeCellId);
    const bool sameCell = (!next && !old) || (next && old && *next == *old);
    // A composition is left alone when the outside change did not touch its cell, including a cell
    // found in neither table.
    if (!_hasActiveComposition() || sameCell) {
        if (next) {
            // The editor's text is replaced only if the cell's text changed, so a new format or
            // the return of an edit already taken over does not disturb the caret.
            if (!old || next->text() != old->text())
                _setEditorValueFromModel(next->text());
            _editFailed = false;
            _failedCellId.reset();
            _refusal.reset();
        } else if (!_hasActiveComposition()) {
            _disposeCellEditor();
            _activeCellId.reset();
        }
        return;
    }
    // A composition open in a cell that changed or vanished outside is kept as a draft.
    _pendingSourceTable = before;
    _pendingCandidateTable = before;
    _capturePendingSource(before, &previous);
    _publishPendingValue();
}

// --- Editor transitions ------------------------------------------------------------------------------------

bool EditorTableViewport::suspendInputForTransition(EditorDocumentController &controller)
{
    if (!_freeze.maySuspend(*_configuration.controller, controller))
        return false;
    _freeze.freeze(controller);
    // Copied before suspendInput, so that whatever the editor does to its value while giving up
    // input can be put back on resuming.
    _frozenValue = _cellController ? std::optional(_cellController->value()) : std::nullopt;
    if (_cellEditor) {
        _cellEditor->suspendInput();
        _cellEditor->setFocusPolicy(Qt::NoFocus);
        _cellEditor->clearFocus();
    }
    _rebuild();
    return true;
}

void EditorTableViewport::_restoreTransitionFrozenValue()
{
    // Written only when it differs, so an unchanged editor is not set again.
    if (_cellController && _frozenValue && *_frozenValue != _cellController->value())
        _cellController->setValue(*_frozenValue);
}

bool EditorTableViewport::resumeInputAfterTransition(EditorDocumentController &controller)
{
    if (!_freeze.mayResume(*_configuration.controller, controller))
        return false;
    // mayResume decides whether a regular resume is allowed; the rollback asks only whether this
    // controller holds the freeze, and does the work for both.
    rollBackInputSuspension(controller);
    return true;
}

void EditorTableViewport::rollBackInputSuspension(EditorDocumentController &controller)
{
    if (!isFrozenFor(controller))
        return;
    // The value goes back while the panel is still frozen, so _acceptCellValue ignores any echo of
    // it. Only then does the thaw let the editor take input again, and _rebuild enables the
    // header.
    _restoreTransitionFrozenValue();
    _freeze.thaw();
    _frozenValue.reset();
    if (_cellEditor) {
        _cellEditor->setFocusPolicy(Qt::StrongFocus);
        _cellEditor->resumeInput();
    }
    _rebuild();
}

} // namespace orvel
