/*
 * Works out a cell's copy, cut and paste as functions of an editing value; the clipboard write is
 * the one side effect. Copy, cut and paste widen the selection through the same call, so a cut
 * removes exactly what the copy took. The caller applies the returned value.
 */
#include "editor/cells/editor_cell_clipboard.h"

#include "core/platform/platform_editor_clipboard.h"
#include "editor/cells/editor_cell_keyboard_input.h"
#include "editor/controller/editor_list_markers.h"

namespace orvel {

std::optional<QString> editorCellCopiedText(const EditorEditingValue &value)
{
    const EditorTextSelection selection = editorCellCommandSelection(value.text, value.selection);
    if (!selection.isValid() || selection.isCollapsed())
        return std::nullopt;
    return value.text.mid(selection.start(), selection.end() - selection.start());
}

EditorCellClipboardWrite writeEditorCellText(PlatformEditorClipboard &clipboard, const QString &text)
{
    try {
        // A write that returns false is refused; a thrown standard exception is failed, and the
        // caller words the two differently.
        return clipboard.write({.text = text}) ? EditorCellClipboardWrite::written : EditorCellClipboardWrite::refused;
    } catch (const std::exception &) {
        return EditorCellClipboardWrite::failed;
    }
}

EditorEditingValue editorCellValueAfterCut(const EditorEditingValue &value)
{
    // Needs a valid selection, which holds once editorCellCopiedText has given a text for the same
    // value.
    const EditorTextSelection selection = editorCellCommandSelection(value.text, value.selection);
    EditorEditingValue cut = value;
    cut.text.remove(selection.start(), selection.end() - selection.start());
    cut.selection = EditorTextSelection::collapsed(selection.start());
    cut.composing = EditorTextRange::empty();
    return cut;
}

std::optional<EditorEditingValue> editorCellValueAfterPaste(const EditorEditingValue &value, const QString &pasted)
{
    const EditorTextSelection selection = editorCellCommandSelection(value.text, value.selection);
    if (!selection.isValid())
        return std::nullopt;
    const QString inserted = editorCellPasteText(value.text, selection.start(), pasted);
    EditorEditingValue next = value;
    next.text.replace(selection.start(), selection.end() - selection.start(), inserted);
    // Counts the converted text, not the pasted one: four characters inserted over 2 to 5 leave
    // the caret at 6.
    next.selection = EditorTextSelection::collapsed(selection.start() + static_cast<int>(inserted.size()));
    next.composing = EditorTextRange::empty();
    return next;
}

} // namespace orvel
