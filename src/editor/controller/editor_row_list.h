#pragma once

#include "editor/controller/editor_row.h"

#include <QString>
#include <optional>

namespace orvel {

// The titles joined by "\n": the column text of the rows.
QString editorRowsText(const EditorRowList &rows);
// Whether a title is empty once white space (soft line breaks included) is trimmed.
bool isEditorBlankTitle(const QString &title);
// The index of the row with the local key; none when no row has it.
std::optional<int> editorRowIndexOfKey(const EditorRowList &rows, int localKey);
// The index of the last row of the subtree of row `index`: the row and the run of deeper
// rows right after it.
int editorSubtreeEnd(const EditorRowList &rows, int index);
// The nearest preceding row one level shallower than row `index`; none at depth 0.
std::optional<int> editorParentIndex(const EditorRowList &rows, int index);

} // namespace orvel
