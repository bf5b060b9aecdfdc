#pragma once

#include "editor/controller/editor_editing_value.h"

#include <QString>
#include <optional>

namespace orvel {

class PlatformEditorClipboard;

// What writing a cell's selection to the clipboard came to.
enum class EditorCellClipboardWrite { written, refused, failed };

// The messages of a cell's clipboard, as the editor view words them.
inline const QString kEditorCellClipboardFailed = QStringLiteral("Pano işlemi tamamlanamadı.");
inline const QString kEditorCellCutRefused = QStringLiteral("Pano yazılamadı; kaynak metin korunuyor.");

// The plain text a copy or cut of the value writes: its selection widened to whole graphemes;
// nothing for a collapsed or invalid selection.
std::optional<QString> editorCellCopiedText(const EditorEditingValue &value);
EditorCellClipboardWrite writeEditorCellText(PlatformEditorClipboard &clipboard, const QString &text);

// The value once its (widened) selection is cut: the caret at the start of what went.
EditorEditingValue editorCellValueAfterCut(const EditorEditingValue &value);
// The value once `pasted` replaces its (widened) selection, pasted list lines made cell list
// lines where they start a line; none for an invalid selection.
std::optional<EditorEditingValue> editorCellValueAfterPaste(const EditorEditingValue &value, const QString &pasted);

} // namespace orvel
