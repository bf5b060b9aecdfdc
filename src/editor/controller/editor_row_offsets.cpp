#include "editor/controller/editor_row_offsets.h"

#include "editor/controller/editor_row_list.h"

#include <algorithm>

namespace orvel {

int editorRowStartIn(const EditorRowList &rows, int index)
{
    int offset = 0;
    for (int i = 0; i < index; ++i)
        offset += static_cast<int>(rows[i].title().size()) + 1;
    return offset;
}

EditorEditingValue editorValueWithCaret(const EditorRowList &rows, int caret)
{
    QString text = editorRowsText(rows);
    const int length = static_cast<int>(text.size());
    return {.text = std::move(text), .selection = EditorTextSelection::collapsed(std::clamp(caret, 0, length)),
            .composing = {}};
}

} // namespace orvel
