#pragma once

#include "editor/controller/editor_editing_value.h"

#include <QString>
#include <Qt>
#include <optional>

namespace orvel {

class EditorCellTextLayout;

// Where a cell editing value handed to a table view came from.
enum class EditorCellInputKind { keyboard, softNewline, platform, paste, cut, selection };

// A handled key: the new value, the x to keep for the next Up or Down (after Up and Down
// only), and whether the key was Shift+Enter (a line break without list continuation).
struct EditorCellKeyboardResult {
    EditorEditingValue value;
    std::optional<double> preferredX;
    bool softNewline = false;
};

// A platform editing selector as a key and its modifiers.
struct EditorCellSelectorKey {
    Qt::Key key = Qt::Key_unknown;
    bool shift = false;
    bool primary = false;
    bool alt = false;

    bool operator==(const EditorCellSelectorKey &other) const = default;
};

// The keys a cell editor handles itself: arrows, Home and End, Backspace and Delete (by
// grapheme, by word with Ctrl or Alt) and Enter. Nothing for any other key, and for every
// key while a composition is open, so the key goes on to the input method. `primary` is
// Ctrl or Meta. `layout` may be absent; then Up and Down are not handled and Home and End
// use logical lines.
std::optional<EditorCellKeyboardResult> applyEditorCellKeyboardInput(const EditorEditingValue &value, Qt::Key key,
                                                                     bool shift, bool primary, bool alt,
                                                                     const EditorCellTextLayout *layout,
                                                                     std::optional<double> preferredX);

// The selection commands act on: a range widened to whole graphemes, a caret snapped to one.
EditorTextSelection editorCellCommandSelection(const QString &text, const EditorTextSelection &selection);

std::optional<EditorCellSelectorKey> editorCellKeyForSelector(const QString &selector);

bool isValidEditorCellValue(const EditorEditingValue &value);

} // namespace orvel
