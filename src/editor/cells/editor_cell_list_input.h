#pragma once

#include "editor/controller/editor_editing_value.h"
#include "editor/controller/editor_list_markers.h"

#include <QList>
#include <QString>

namespace orvel {

// The value to use and the edits, in the order to apply them, that turn the previous text
// into its text; no edits when no rule applied (the value is then the new one unchanged).
struct EditorCellListInputResult {
    EditorEditingValue value;
    QList<EditorCellListInputEdit> edits;
};

// The typing rules that keep a plain-text list in a cell going, given the value before and
// after one typed input: a space after a lone "-" makes a bullet, Enter in an item starts
// the next one (renumbering the numbered lines right below), Enter on an empty item ends
// the list and Backspace right after a marker removes the whole marker.
EditorCellListInputResult formatEditorCellListInputWithEdits(const EditorEditingValue &previous,
                                                             const EditorEditingValue &next,
                                                             bool continueListOnEnter);

} // namespace orvel
