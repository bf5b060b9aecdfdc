/*
 * Derives text offsets and a caret value directly from a row list.
 */
#include "editor/controller/editor_row_offsets.h"

#include "editor/controller/editor_row_list.h"

#include <algorithm>
#include <numeric>

namespace orvel {

int editorRowStartIn(const EditorRowList &rows, int index)
{
    return std::accumulate(rows.begin(), rows.begin() + index, 0, [](int offset, const EditorRow &row) {
        // Titles "ab" and "c" put row 2 at 3 + 2 = 5.
        return offset + static_cast<int>(row.title().size()) + 1;
    });
}

EditorEditingValue editorValueWithCaret(const EditorRowList &rows, int caret)
{
    QString text = editorRowsText(rows);
    // Taken before the text is moved into the result, because the clamp needs it afterwards.
    const int length = static_cast<int>(text.size());
    return {.text = std::move(text), .selection = EditorTextSelection::collapsed(std::clamp(caret, 0, length)),
            .composing = {}};
}

} // namespace orvel
