#pragma once

#include "domain/document/clipboard/editor_clipboard_fragment.h"
#include "editor/controller/editor_prepared_edit.h"

#include <optional>

namespace orvel {

// A cut taken before the clipboard write; applied only when the write succeeded and the
// controller is still as it was then.
class EditorPreparedClipboardCut : public EditorPreparedEdit {
public:
    // The table row to remove when the cut is one whole table block.
    const std::optional<int> &tableRowKey() const { return _tableRowKey; }
    const EditorClipboardFragment &fragment() const { return _fragment; }

private:
    friend class EditorDocumentController;
    EditorPreparedClipboardCut(EditorDocumentController &controller, std::optional<int> tableRowKey,
                               EditorClipboardFragment fragment)
        : EditorPreparedEdit(controller), _tableRowKey(tableRowKey), _fragment(std::move(fragment))
    {
    }

    std::optional<int> _tableRowKey;
    EditorClipboardFragment _fragment;
};

} // namespace orvel
