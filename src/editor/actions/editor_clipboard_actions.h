#pragma once

#include "core/platform/editor_clipboard_data.h"
#include "editor/controller/editor_editing_value.h"

#include <QString>
#include <optional>

namespace orvel {

class EditorActionHost;
class EditorCaretMovement;
class EditorDocumentController;
class EditorEditingCommands;
class EditorInputCapability;

// The clipboard commands of the editor view: select all, copy, cut, paste and paste as
// plain text over the selection, and copy or cut of one whole table block. Each command
// remembers the controller, its input capability, value and revision and its own
// generation, and after every wait on the clipboard applies nothing unless all of them
// still hold; only the newest command reports or changes the document. Nothing is removed
// from the document unless the clipboard took the content.
class EditorClipboardActions {
public:
    EditorClipboardActions(EditorActionHost &host, EditorCaretMovement &caret, EditorEditingCommands &commands)
        : _host(host), _caret(caret), _commands(commands)
    {
    }

    // "all", "copy", "cut", "paste" or "pastePlain"; any other command does nothing.
    void performClipboardAction(const QString &command);
    void performTableClipboardAction(int rowKey, bool cut = false);
    // Makes every operation still waiting stale, as a newer one or the view's end does.
    void invalidate() { ++_generation; }

private:
    struct Operation;

    // A new generation, and what the operation starts from; nothing without a controller
    // whose input is current.
    std::optional<Operation> _begin();
    bool _isCurrent(const Operation &operation) const;
    // The clipboard's answer; nothing when the write failed (told as `failure`) or the
    // operation went stale while it waited.
    std::optional<bool> _write(const Operation &operation, const EditorClipboardData &data, const QString &failure);
    void _returnKeyboard(const Operation &operation);
    // Shown only while the operation is the newest.
    void _report(const Operation &operation, const QString &message);
    void _copyOrCut(const Operation &operation, bool cut);
    void _paste(const Operation &operation, bool plain);

    EditorActionHost &_host;
    EditorCaretMovement &_caret;
    EditorEditingCommands &_commands;
    int _generation = 0;
};

} // namespace orvel
