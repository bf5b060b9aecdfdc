#pragma once

#include "domain/document/positions/editor_text_anchor.h"
#include "domain/document/positions/editor_view_position.h"
#include "editor/controller/editor_editing_value.h"

#include <optional>

namespace orvel {

class EditorDocumentController;

// Nothing for a negative offset or a row with neither id nor valid portable identity.
std::optional<EditorTextAnchor> captureEditorTextAnchor(const EditorDocumentController &controller, int offset);
// The row the anchor names: same creation instant and same stored id or portable identity.
std::optional<int> editorTextAnchorRowIndex(const EditorDocumentController &controller, const EditorTextAnchor &anchor);
// The offset clamped to the row and moved off the middle of a surrogate pair.
std::optional<int> resolveEditorTextAnchor(const EditorDocumentController &controller, const EditorTextAnchor &anchor);
// Nothing unless both base and extent resolve.
std::optional<EditorTextSelection> resolveEditorViewSelection(const EditorDocumentController &controller,
                                                              const EditorViewPosition &position);

} // namespace orvel
