#include "editor/controller/editor_document_controller.h"

#include "editor/controller/editor_row_list.h"

namespace orvel {

EditorDocumentController::EditorState EditorDocumentController::_snapshot() const
{
    EditorState state{_rows, _value};
    state.value.text.clear();
    return state;
}

QString EditorDocumentController::_stateText(const EditorState &state) { return editorRowsText(*state.rows); }

bool EditorDocumentController::_sameContent(const EditorState &a, const EditorState &b)
{
    // Equal rows have equal titles, so their texts are equal too.
    return a.rows == b.rows || editorRowsEqual(*a.rows, *b.rows);
}

void EditorDocumentController::_pushUndo(EditorState snapshot)
{
    _undoStack.push_back(std::move(snapshot));
    if (_undoStack.size() > kHistoryLimit)
        _undoStack.removeFirst();
}

void EditorDocumentController::_finishCompositionForHistory()
{
    if (!_compositionSnapshot)
        return;
    EditorState before = std::move(*_compositionSnapshot);
    _compositionSnapshot.reset();
    if (_sameContent(before, _snapshot()))
        return;
    _pushUndo(std::move(before));
    _redoStack.clear();
}

void EditorDocumentController::undo()
{
    if (_blocked())
        return;
    _finishCompositionForHistory();
    if (_undoStack.isEmpty())
        return;
    const EditorState target = _undoStack.takeLast();
    _redoStack.push_back(_snapshot());
    _restore(target);
}

void EditorDocumentController::redo()
{
    if (_blocked())
        return;
    _finishCompositionForHistory();
    if (_redoStack.isEmpty())
        return;
    const EditorState target = _redoStack.takeLast();
    // The two stacks together never exceed the limit, so no trimming here.
    _undoStack.push_back(_snapshot());
    _restore(target);
}

void EditorDocumentController::_restore(const EditorState &snapshot)
{
    _setRows(*snapshot.rows);
    EditorEditingValue value = snapshot.value;
    value.text = _stateText(snapshot);
    value.composing = EditorTextRange::empty();
    _value = _clampValue(std::move(value));
    _compositionSnapshot.reset();
    ++_revision;
    notifyListeners();
}

} // namespace orvel
