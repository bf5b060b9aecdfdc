#pragma once

#include "editor/controller/editor_editing_value.h"
#include "editor/controller/editor_row.h"

namespace orvel {

// The offset of row `index` in the text of `rows`: the titles before it, each with its line
// break. For a list about to be installed, whose line starts nobody has counted yet.
int editorRowStartIn(const EditorRowList &rows, int index);
// The text of `rows` with a collapsed caret at `caret`, clamped to that text.
EditorEditingValue editorValueWithCaret(const EditorRowList &rows, int caret);

} // namespace orvel
