/*
 * Keeps undo and redo as stacks of row differences, each stored with the selection that belongs to
 * it. _restore applies a step and returns its reverse, which undo and redo push onto the opposite
 * stack. An unfinished composition is first closed into a single undo step, so it can be undone as
 * one edit.
 */
#include "editor/controller/editor_document_controller.h"

#include "editor/controller/editor_row_list.h"

namespace orvel {

EditorDocumentController::EditorState EditorDocumentController::_snapshot() const
{
    // The text is dropped because it can be rebuilt from the rows, as _stateText does.
    EditorState state{_rows, _value};
    state.value.text.clear();
    return state;
}

QString EditorDocumentController::_stateText(const EditorState &state) { return editorRowsText(*state.rows); }

bool EditorDocumentController::_sameContent(const EditorState &a, const EditorState &b)
{
    // Equal rows have equal titles, so their texts are equal too.
    return a.rows == b.rows || *a.rows == *b.rows;
}

EditorDocumentController::EditorHistoryStep EditorDocumentController::_historyStep(EditorRowReplacement rows) const
{
    EditorHistoryStep step{std::move(rows), _value};
    step.value.text.clear();
    return step;
}

EditorDocumentController::EditorHistoryStep EditorDocumentController::_historyStepTo(const EditorState &state) const
{
    return {editorRowsDifference(*_rows, *state.rows), state.value};
}

void EditorDocumentController::_pushUndo(EditorHistoryStep step)
{
    _undoStack.push_back(std::move(step));
    if (_undoStack.size() > kHistoryLimit)
        _undoStack.removeFirst();
}

void EditorDocumentController::_finishCompositionForHistory()
{
    if (!_compositionSnapshot)
        return;
    const EditorState before = std::move(*_compositionSnapshot);
    _compositionSnapshot.reset();
    // A composition that changed no content adds no step and leaves the redo stack usable.
    if (_sameContent(before, _snapshot()))
        return;
    _pushUndo(_historyStepTo(before));
    _redoStack.clear();
}

void EditorDocumentController::undo()
{
    if (_blocked())
        return;
    _finishCompositionForHistory();
    if (_undoStack.isEmpty())
        return;
    _redoStack.push_back(_restore(_undoStack.takeLast()));
}

void EditorDocumentController::redo()
{
    if (_blocked())
        return;
    _finishCompositionForHistory();
    if (_redoStack.isEmpty())
        return;
    // The two stacks together never exceed the limit, so no trimming here.
    _undoStack.push_back(_restore(_redoStack.takeLast()));
}

EditorDocumentController::EditorHistoryStep EditorDocumentController::_restore(EditorHistoryStep step)
{
    EditorEditingValue value = std::move(step.value);
    value.text = std::move(_value.text);
    // The text is patched while _rows and _lineStarts still describe the old state, so this must
    // come before _replaceRows, which also takes step.rows away. The reverse step is built before
    // _value is overwritten, and so records the selection from before the restore.
    replaceEditorRowsText(value.text, *_rows, *_lineStarts, step.rows);
    value.composing = EditorTextRange::empty();
    EditorHistoryStep reverse = _historyStep(_replaceRows(std::move(step.rows)));
    _value = _clampValue(std::move(value));
    _compositionSnapshot.reset();
    ++_revision;
    notifyListeners();
    return reverse;
}

} // namespace orvel
