/*
 * Turns key presses, input method events and focus changes into edits of the table's active cell.
 * Typed text, composed text and editing keys each produce an EditorEditingValue and meet in
 * _updateEditingValue, which shows the value, tries to apply it to the table and then brings the
 * input method up to date. Deferred work compares the input client with the one it started with,
 * so a late callback for an earlier client does nothing. _editingValue is what is shown,
 * _lastSentValue what the input method is taken to know. While input is suspended for a
 * transition, edits are refused and focus is given up.
 */
#include "editor/cells/editor_cell_keyboard_input.h"
#include "editor/cells/editor_cell_list_input.h"
#include "editor/cells/editor_focus_traversal.h"
#include "editor/cells/editor_input_method_value.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_inline_markdown.h"
#include "editor/tables/editor_paged_table_surface.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace orvel {
namespace {

bool isPrimaryModifier(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

// Guards _updateEditingValue against ranges that reach outside the text. Equal composing ends mean
// that nothing is being composed, whatever their number: -1 to -1 passes, while 2 to 6 in a text
// of five characters fails.
bool isValidSurfaceValue(const EditorEditingValue &value)
{
    const int length = static_cast<int>(value.text.size());
    const EditorTextSelection &selection = value.selection;
    if (selection.start() < 0 || selection.end() > length)
        return false;
    const EditorTextRange &composing = value.composing;
    return composing.start == composing.end ||
           (0 <= composing.start && composing.start <= composing.end && composing.end <= length);
}

// Only the first UTF-16 unit is looked at. Keys such as Escape, Backspace or Tab deliver a control
// character as their text and must not be inserted.
bool isTypedCharacter(const QString &text)
{
    return !text.isEmpty() && text.at(0).category() != QChar::Other_Control;
}

} // namespace

// --- The input method connection -------------------------------------------------------------------

bool EditorPagedTableSurface::_connected() const { return _inputClient && hasFocus(); }

// Runs on focus and again whenever the keyboard is asked for, so it has to cope with a client that
// already exists: a stale one is closed and replaced, a current one is kept and only the keyboard
// and the caret geometry are refreshed.
void EditorPagedTableSurface::_openInputConnection()
{
    if (_inputSuspended() || !hasFocus() || _disposed || !_editable() || !_activeCellId)
        return;
    if (_inputClient && !_inputClient->isCurrent())
        _closeInputConnection();
    if (_inputClient) {
        QGuiApplication::inputMethod()->show();
        _scheduleInputGeometry();
        return;
    }
    EditorDocumentController *controller = _configuration.controller;
    const QString cellId = *_activeCellId;
    // The client's validity check has to compare against the client itself, which does not exist
    // until the constructor returns. The shared slot is captured empty and filled right after.
    auto opened = std::make_shared<const EditorCellInputClient *>(nullptr);
    _inputClient = std::make_unique<EditorCellInputClient>(*controller, [this, controller, cellId, opened] {
        return !_disposed && !_inputSuspended() && _inputClient.get() == *opened &&
               _configuration.controller == controller && _activeCellId == cellId;
    });
    *opened = _inputClient.get();
    setAttribute(Qt::WA_InputMethodEnabled, true);
    _lastSentValue.reset();
    const EditorCellInputClient *client = _inputClient.get();
    // Focus, cell or client may have changed by the time this runs. The captured pointer is
    // therefore compared with the present client before it is used.
    _afterFrame([this, client] {
        if (_inputClient.get() != client || !_connected() || !client->isCurrent())
            return;
        _sendEditingState(true);
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
        QGuiApplication::inputMethod()->show();
    });
}

// Can be called with no connection open. The last sent value is forgotten too, so the next
// connection does not take its first state for one already sent.
void EditorPagedTableSurface::_closeInputConnection()
{
    if (_inputClient)
        _inputClient->invalidate();
    _inputClient.reset();
    _selectionOverlay.hide();
    _lastSentValue.reset();
    if (testAttribute(Qt::WA_InputMethodEnabled)) {
        setAttribute(Qt::WA_InputMethodEnabled, false);
        // QInputMethod asks the focus object, so the notice that input is now off only concerns
        // this surface while it still has focus.
        if (hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

// The update makes the platform call inputMethodQuery, which reads _editingValue, so the new value
// must be stored before this runs. Without `force`, a value equal to the last one sent is skipped.
void EditorPagedTableSurface::_sendEditingState(bool force)
{
    if (!_connected())
        return;
    if (!force && _lastSentValue == _editingValue)
        return;
    QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    _lastSentValue = _editingValue;
}

void EditorPagedTableSurface::_scheduleInputGeometry(bool forceState)
{
    const EditorCellInputClient *client = _inputClient.get();
    _afterFrame([this, client, forceState] {
        // `client` is null when no connection was open at scheduling time. Then either
        // _connected() is false or the pointers differ, so the null is not dereferenced.
        if (_inputSuspended() || !_connected() || _inputClient.get() != client || !client->isCurrent())
            return;
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
        if (forceState)
            _sendEditingState(true);
        _selectionOverlay.update();
    });
}

QVariant EditorPagedTableSurface::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // With no caret to report, the input method gets an empty rectangle.
    const std::optional<QRectF> caret = activeCaretWorldRect();
    return editorInputMethodQuery(_editingValue, query, caret.value_or(QRectF()));
}

void EditorPagedTableSurface::inputMethodEvent(QInputMethodEvent *event)
{
    if (!_inputClient || !_inputClient->isCurrent()) {
        event->ignore();
        return;
    }
    const EditorEditingValue value = editorValueAfterInputMethodEvent(_editingValue, *event);
    // Recorded before the update, because _updateEditingValue may return early. _editingValue then
    // differs from what was recorded, and the next unforced send tells the input method what is
    // really shown.
    _lastSentValue = value;
    _updateEditingValue(value);
    event->accept();
}

// --- Values ------------------------------------------------------------------------------------------

void EditorPagedTableSurface::_setEditingValue(const EditorEditingValue &value, bool publishPendingDraft)
{
    // The remembered column for moving up and down belongs to the old text. A change of selection
    // alone keeps it, so repeated vertical moves hold their column.
    if (value.text != _editingValue.text)
        _preferredX.reset();
    const bool wasComposing = _editingValue.isComposing();
    _editingValue = value;
    // Called only when composing starts or ends, and after the new value is stored, so a listener
    // that looks back at the surface sees the new state.
    if (wasComposing != value.isComposing() && _configuration.onCompositionChanged)
        _configuration.onCompositionChanged(value.isComposing());
    if (publishPendingDraft && _pendingSourceTable)
        _publishPendingDraft();
    _rebuild();
    _selectionOverlay.update();
}

// Shows the value first and applies it second; a refusal then either goes through _rejectEdit or,
// with _applyStagedDraft set, leaves the value on show. Markdown rules come last, as a second
// change on top of the plain text that was already applied.
void EditorPagedTableSurface::_updateEditingValue(const EditorEditingValue &value, bool applyTypingRules,
                                                  bool continueListOnEnter)
{
    if (_inputSuspended() || !_activeCellId || !_editable() || !isValidSurfaceValue(value))
        return;
    const QString cellId = *_activeCellId;
    const DocumentTableCell *stored = findEditorTableCell(*_latestTable, cellId);
    if (!stored)
        return;
    // Copied because `stored` points into the table behind _latestTable, and that handle can be
    // replaced before the rejection path reads the cell.
    const DocumentTableCell cell = *stored;
    const EditorEditingValue previous = _editingValue;
    EditorCellListInputResult formatted{value, {}};
    // List rules rewrite the text, so they wait until composing has ended. A cell that already
    // carries a list style is left alone.
    if (applyTypingRules && !value.isComposing() && cell.format().style().block().list() == DocumentListStyle::none)
        formatted = formatEditorCellListInputWithEdits(previous, value, continueListOnEnter);
    const EditorEditingValue &next = formatted.value;
    _setEditingValue(next, false);
    // Records the incoming value and not `next`. When a list rule changed the text the two differ,
    // and the unforced send at the end passes the correction on.
    _lastSentValue = value;

    // Comparing with the stored cell alone would miss a step back to it: with "ab" stored and
    // "abc" shown as a draft, deleting the c gives "ab", which equals the cell but still has to
    // replace the draft.
    const bool changed = next.text != cell.text() || next.text != previous.text || !formatted.edits.isEmpty();
    if (!changed) {
        if (_pendingSourceTable)
            _publishPendingDraft(nullptr, nullptr, next);
        _scheduleInputGeometry();
        return;
    }
    // While a draft is pending, further typing builds on the table the draft started from, not on
    // the latest one.
    const EditorTableHandle base = _pendingSourceTable ? _pendingSourceTable : _latestTable;
    if (!findEditorTableCell(*base, cellId)) {
        _rejectEdit(value, cell);
        return;
    }
    const bool applied = formatted.edits.isEmpty()
                             ? _tryApplyValue(cellId, next, base)
                             : _tryApplyValue(cellId, next, base, previous.text, std::nullopt, formatted.edits);
    if (!applied) {
        if (!_applyStagedDraft) {
            const DocumentTableCell *latest = findEditorTableCell(*_latestTable, cellId);
            _rejectEdit(value, latest ? *latest : cell);
        }
        // Forced, because the shown text may no longer be the text the input method holds.
        _scheduleInputGeometry(true);
        return;
    }
    if (applyTypingRules && formatted.edits.isEmpty() && !next.isComposing()) {
        // Looked up again, since applying the plain text may have replaced _latestTable and with
        // it the format the Markdown rules need.
        const DocumentTableCell *now = findEditorTableCell(*_latestTable, cellId);
        if (now) {
            if (const std::optional<EditorCellMarkdownResult> markdown =
                    applyTypedCellMarkdown(previous, next, now->format())) {
                _setEditingValue(markdown->value, false);
                if (_tryApplyValue(cellId, markdown->value, _latestTable, std::nullopt, markdown->format)) {
                    _sendEditingState();
                    _scheduleInputGeometry();
                    return;
                }
                // The Markdown step was refused, but the plain text before it was accepted, so the
                // display returns to that.
                _setEditingValue(next, false);
            }
        }
    }
    if (next != value)
        _sendEditingState();
    _scheduleInputGeometry();
}

// Falls back to the pending draft if it holds the active cell, and otherwise to the text of
// `fallback`. The incoming selection is clamped because the restored text can be shorter than the
// refused one.
void EditorPagedTableSurface::_rejectEdit(const EditorEditingValue &incoming, const DocumentTableCell &fallback)
{
    _editRejected = true;
    const DocumentTableCell *candidate =
        _pendingSourceTable && _pendingCandidateTable && _activeCellId
            ? findEditorTableCell(*_pendingCandidateTable, *_activeCellId)
            : nullptr;
    if (candidate) {
        _showsDraftActions = true;
        _setEditingValue(
            {.text = candidate->text(), .selection = _clampSelection(incoming.selection, candidate->text())}, false);
        _publishPendingDraft();
    } else {
        _showsDraftActions = false;
        _acceptedText = fallback.text();
        _setEditingValue({.text = fallback.text(), .selection = _clampSelection(incoming.selection, fallback.text())},
                         false);
    }
    _rebuild();
}

// --- Keys ---------------------------------------------------------------------------------------------

bool EditorPagedTableSurface::event(QEvent *event)
{
    // While a cell is edited the surface keeps its keys, the clipboard and undo ones too.
    if (event->type() == QEvent::ShortcutOverride && (_activeCellId || _inputSuspended())) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // firing a matching shortcut, so it arrives in keyPressEvent.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Tab moves between cells, and out of the table after its last one.
bool EditorPagedTableSurface::focusNextPrevChild(bool) { return false; }

// Navigation and editing keys get the first chance, then plain text, then the Control or Meta
// shortcuts. Ignored keys travel on to the parent widget.
void EditorPagedTableSurface::keyPressEvent(QKeyEvent *event)
{
    if (_inputSuspended())
        return event->accept();
    const bool primary = isPrimaryModifier(event->modifiers());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const auto key = static_cast<Qt::Key>(event->key());
    // Qt reports Shift+Tab as Key_Backtab, so it is turned back into Tab with shift set.
    if (_applyKeyboardKey(key == Qt::Key_Backtab ? Qt::Key_Tab : key, shift || key == Qt::Key_Backtab, primary, alt))
        return event->accept();
    if (!primary) {
        if (isTypedCharacter(event->text()) && _inputClient && _inputClient->isCurrent()) {
            _updateEditingValue(editorValueAfterTypedText(_editingValue, event->text()));
            return event->accept();
        }
        return event->ignore();
    }
    switch (key) {
    case Qt::Key_A:
        _setSelection(EditorTextSelection::range(0, static_cast<int>(_editingValue.text.size())));
        break;
    case Qt::Key_C:
        _copySelection(false);
        break;
    case Qt::Key_X:
        _copySelection(true);
        break;
    case Qt::Key_V:
        _paste();
        break;
    case Qt::Key_Z:
        _invokeUndo(shift);
        break;
    case Qt::Key_Y:
        _invokeUndo(true);
        break;
    default:
        return event->ignore();
    }
    event->accept();
}

// The result says whether the key is used up, not whether something changed: a Tab held back by an
// unsaved draft also returns true.
bool EditorPagedTableSurface::_applyKeyboardKey(Qt::Key key, bool shift, bool primary, bool alt)
{
    if (_inputSuspended())
        return true;
    if (key == Qt::Key_Tab && !primary && !alt) {
        if (_editingValue.isComposing())
            return false;
        // The draft belongs to the cell being left. If it cannot be flushed, the caret stays where
        // it is.
        if (hasPendingChanges() && !flushActiveCell())
            return true;
        QStringList cells;
        for (const DocumentTableRow &row : _latestTable->rows()) {
            for (const DocumentTableCell &cell : row.cells())
                cells.append(cell.id());
        }
        // Cells are counted row by row. In a table of six, Tab from index 5 gives 6 and runs off
        // the end. With no active cell the index is -1, so Tab enters at 0 and Shift+Tab gives -2
        // and leaves the table.
        const qsizetype index = _activeCellId ? cells.indexOf(*_activeCellId) : -1;
        const qsizetype target = shift ? index - 1 : index + 1;
        if (target >= 0 && target < cells.size()) {
            _setActiveCell(cells[target]);
            requestKeyboardForCell();
            _revealCaret();
            return true;
        }
        if (shift || !_editable()) {
            moveEditorFocus(*this, !shift);
            return true;
        }
        // Tab past the last cell of an editable table adds a row instead of leaving. The row is
        // offered to the document first and adopted only when no refusal comes back.
        const auto appended = std::make_shared<const DocumentTable>(
            _latestTable->insertRow(static_cast<int>(_latestTable->rows().size())));
        const std::optional<QString> refusal =
            offerEditorTableChange(_configuration.onTableChanged, *_latestTable, *appended);
        if (refusal) {
            _editRejected = true;
            _refusal = refusal;
            _rebuild();
            return true;
        }
        _latestTable = appended;
        _acceptedText = _editingValue.text;
        // Focus waits for a later frame, since the new row may not be measured yet.
        focusCellAfterRebuild(appended->rows().last().cells().first().id());
        return true;
    }
    if (!_activeCellId || !_editable())
        return false;
    const CellPainterRecord *record = _recordFor(*_activeCellId);
    const std::optional<EditorCellKeyboardResult> result = applyEditorCellKeyboardInput(
        _editingValue, key, shift, primary, alt, record ? record->layout.get() : nullptr, _preferredX);
    if (!result)
        return false;
    _preferredX = result->preferredX;
    _updateEditingValue(result->value, true, !result->softNewline);
    // Forced because _updateEditingValue has already recorded the value as sent, and an unforced
    // send would be skipped.
    _sendEditingState(true);
    _scheduleInputGeometry(true);
    _revealCaret();
    return true;
}

void EditorPagedTableSurface::_invokeUndo(bool redo)
{
    if (_inputSuspended() || _editingValue.isComposing())
        return;
    // A pending draft is flushed first, so the step acts on a document that includes it. If the
    // flush fails, nothing is undone or redone.
    if (hasPendingChanges() && !flushActiveCell())
        return;
    const std::function<void()> &step = redo ? _configuration.onRedo : _configuration.onUndo;
    if (step)
        step();
}

void EditorPagedTableSurface::_revealCaret()
{
    if (const std::optional<QRectF> caret = activeCaretWorldRect(); caret && _configuration.onRevealRect)
        _configuration.onRevealRect(*caret);
}

// --- Focus --------------------------------------------------------------------------------------------

void EditorPagedTableSurface::_handleFocusChanged()
{
    if (_inputSuspended()) {
        _closeInputConnection();
        // Clearing focus sends a focus-out event that enters this method again; hasFocus() is
        // false by then, so it goes no deeper.
        if (hasFocus())
            clearFocus();
    } else if (hasFocus()) {
        _openInputConnection();
    } else {
        _closeInputConnection();
    }
    _rebuild();
}

void EditorPagedTableSurface::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    _handleFocusChanged();
}

void EditorPagedTableSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    _handleFocusChanged();
}

// A surface that already has focus gets no new focus-in event and must open the connection itself.
// Otherwise setFocus leads there through _handleFocusChanged.
void EditorPagedTableSurface::requestKeyboardForCell()
{
    if (_inputSuspended() || !_activeCellId || !_editable())
        return;
    if (hasFocus())
        _openInputConnection();
    else
        setFocus(Qt::OtherFocusReason);
}

void EditorPagedTableSurface::focusCellAfterRebuild(const QString &cellId)
{
    _afterFrame([this, cellId] {
        if (_inputSuspended() || !_editable() || !findEditorTableCell(*_latestTable, cellId))
            return;
        _setActiveCell(cellId);
        // The activation may not have taken effect, so the keyboard is requested only if the cell
        // really became active.
        if (_activeCellId == cellId) {
            requestKeyboardForCell();
            _revealCaret();
        }
    });
}

// --- Editor transitions -------------------------------------------------------------------------------

bool EditorPagedTableSurface::suspendInputForTransition(EditorDocumentController &controller)
{
    if (!_freeze.maySuspend(*_configuration.controller, controller))
        return false;
    _freeze.freeze(controller);
    ++_inputGeneration;
    _dragging = false;
    _dragCellId.reset();
    _preferredX.reset();
    // Closed while the surface still has focus, so the input method hears that input is off. The
    // focus-out that follows finds nothing left to close.
    _closeInputConnection();
    if (hasFocus())
        clearFocus();
    _rebuild();
    return true;
}

bool EditorPagedTableSurface::resumeInputAfterTransition(EditorDocumentController &controller)
{
    if (!_freeze.mayResume(*_configuration.controller, controller))
        return false;
    rollBackInputSuspension(controller);
    return true;
}

// Does nothing unless the surface is frozen for this very controller. Focus was given up on
// suspending and is not taken back here; the connection reopens with the next focus or keyboard
// request.
void EditorPagedTableSurface::rollBackInputSuspension(EditorDocumentController &controller)
{
    if (!isFrozenFor(controller))
        return;
    _freeze.thaw();
    _rebuild();
}

} // namespace orvel
