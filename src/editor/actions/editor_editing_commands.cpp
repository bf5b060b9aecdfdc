/*
 * Runs the editing keys' commands on the controller the host has at that moment, and does nothing
 * when it has none. Formatting and deletion go through one guard that turns a FormatError into a
 * message, while indent, undo and redo call the controller directly, so what they throw reaches
 * the caller. A command that ran ends with the same sync of geometry and caret. A deletion first
 * looks for a folded section beside the caret, and opening one uses up the key press.
 */
#include "editor/actions/editor_editing_commands.h"

#include "core/errors/errors.h"
#include "editor/actions/editor_action_host.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/folding/editor_section_folding.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

void EditorEditingCommands::syncAfterCommand()
{
    _host.scheduleGeometry();
    _host.ensureCaretVisible(true);
}

bool EditorEditingCommands::applyRejectableEdit(const std::function<void()> &edit)
{
    try {
        edit();
        return true;
    } catch (const FormatError &error) {
        _host.showMessage(error.message().isEmpty() ? u"Bu düzenleme uygulanamadı."_s : error.message());
        return false;
    }
}

void EditorEditingCommands::formattingCommand(const std::function<void()> &edit)
{
    if (!_host.controller() || !_host.richText() || _host.hasActiveComposition() || _host.inputSuspended())
        return;
    applyRejectableEdit(edit);
    syncAfterCommand();
}

void EditorEditingCommands::deleteText(bool forward)
{
    EditorDocumentController *const controller = _host.controller();
    // The composition check stands before revealDeletionBoundary because that call can open
    // sections and rebuild the view.
    if (!controller || _host.hasActiveComposition() || revealDeletionBoundary(forward))
        return;
    applyRejectableEdit([controller, forward] {
        if (forward)
            controller->deleteForward();
        else
            controller->deleteBackward();
    });
    syncAfterCommand();
}

bool EditorEditingCommands::revealDeletionBoundary(bool forward)
{
    const EditorDocumentController *const controller = _host.controller();
    if (!controller || !_host.foldingEnabled())
        return false;
    const EditorTextSelection &selection = controller->value().selection;
    // A selected range is deleted without opening anything; only a bare caret is examined.
    if (!selection.isValid() || !selection.isCollapsed())
        return false;
    const int caret = selection.extentOffset;
    const int length = static_cast<int>(controller->value().text.size());
    // These are the rows on both sides of the character about to go: with the caret at 10,
    // Backspace asks for offsets 9 and 10, Delete for 10 and 11. The clamps keep the lookup inside
    // the text, so at offset 0 Backspace asks for row 0's offset twice.
    const int first = controller->rowAtOffset(forward ? caret : std::max(caret - 1, 0));
    const int last = controller->rowAtOffset(forward ? std::min(length, caret + 1) : caret);
    if (!_host.folding().revealRows(first, last))
        return false;
    _host.rebuild();
    _host.scheduleGeometry();
    _host.ensureCaretVisible(false);
    return true;
}

void EditorEditingCommands::indent(bool outdent)
{
    EditorDocumentController *const controller = _host.controller();
    if (!controller || _host.hasActiveComposition())
        return;
    controller->indentSelection(outdent);
    syncAfterCommand();
}

void EditorEditingCommands::undo()
{
    if (EditorDocumentController *const controller = _host.controller()) {
        controller->undo();
        syncAfterCommand();
    }
}

void EditorEditingCommands::redo()
{
    if (EditorDocumentController *const controller = _host.controller()) {
        controller->redo();
        syncAfterCommand();
    }
}

} // namespace orvel
