#include "editor/controller/editor_document_controller.h"

#include "editor/controller/editor_row_list.h"
#include "editor/controller/editor_row_offsets.h"
#include "editor/controller/editor_row_replacement.h"

namespace orvel {
namespace {

// The single untouched row of a new document, which a table may take over.
bool isPristineColumn(const EditorRowList &rows)
{
    if (rows.size() != 1)
        return false;
    const EditorRow &row = rows.first();
    return !row.id() && row.title().isEmpty() && !row.table() && !row.isTodo() && !row.isCompleted()
        && row.depth() == 0 && row.priority() == 3 && !row.plannedDate() && row.textFormat().isEmpty();
}

} // namespace

std::optional<int> EditorDocumentController::tableRowIndex(int localKey) const
{
    // Typing in a cell asks for its table on every keystroke, and the table rarely moves
    // in between: look where it was first, not along the whole column.
    std::optional<int> index;
    if (_tableRowHint < rows().size() && rows()[_tableRowHint].localKey() == localKey)
        index = _tableRowHint;
    else if ((index = editorRowIndexOfKey(rows(), localKey)))
        _tableRowHint = *index;
    return index && rows()[*index].table() ? index : std::nullopt;
}

void EditorDocumentController::insertTable(const DocumentTable &table)
{
    if (!_editable())
        return;
    // The new table's storage budget is checked once, when the rows are assigned.
    const int caretRow = rowAtOffset(_normalizedSelection(_value.selection).start());
    EditorRowList result = rows();
    int at = 0;
    if (isPristineColumn(result)) {
        result[0] = result[0].copyWith({.table = table});
    } else {
        at = caretRow;
        result.insert(at, _newRow(QString(), result[caretRow].depth()).copyWith({.table = table}));
    }
    EditorEditingValue value = editorValueWithCaret(result, editorRowStartIn(result, at));
    _assign(std::move(result), std::move(value), true);
}

bool EditorDocumentController::updateTable(int localKey, const DocumentTable &table)
{
    if (!_editable())
        return false;
    const std::optional<int> index = tableRowIndex(localKey);
    if (!index)
        return false;
    // A cell edit replaces its one row: checking the whole document again would tie a
    // keystroke in a cell to the document's length.
    _assignReplacement(_normalizedReplacement({*index, *index + 1, {rows()[*index].copyWith({.table = table})}}), _value,
                       true);
    return true;
}

bool EditorDocumentController::removeTableBlock(int localKey)
{
    if (!_editable())
        return false;
    const std::optional<int> index = tableRowIndex(localKey);
    if (!index)
        return false;
    const int subtreeEnd = editorSubtreeEnd(rows(), *index);
    EditorRowList result = rows();
    for (int i = *index + 1; i <= subtreeEnd; ++i)
        result[i] = result[i].copyWith({.depth = result[i].depth() - 1});
    result.removeAt(*index);
    EditorEditingValue value = editorValueWithCaret(result, editorRowStartIn(result, *index));
    _assign(std::move(result), std::move(value), true);
    return true;
}

} // namespace orvel
