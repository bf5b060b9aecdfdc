#include "editor/controller/editor_document_controller.h"

#include "editor/controller/editor_row_list.h"

namespace orvel {

bool EditorDocumentController::_sameContent(const EditorState &a, const EditorState &b)
{
    if (a.value.text != b.value.text)
        return false;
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
    value.composing = EditorTextRange::empty();
    _value = _clampValue(std::move(value));
    _compositionSnapshot.reset();
    ++_revision;
    notifyListeners();
}

} // namespace orvel
