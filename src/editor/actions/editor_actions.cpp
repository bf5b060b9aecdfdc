/*
 * Maps a key press to an intent and carries the intent out. The shortcut map picks the intent,
 * std::visit picks the matching _run overload, and that overload hands the work to the caret,
 * clipboard, command or find helper, or to the host itself. The helpers share the one host, so
 * they act on the same controller and view. Edits made here directly on the controller must be
 * followed by syncAfterCommand.
 */
#include "editor/actions/editor_actions.h"

#include "editor/actions/editor_action_host.h"
#include "editor/controller/editor_document_controller.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

// The helpers hold on to one another: the caret uses the commands, and the clipboard uses both.
// They are built in the order the class declares them, whatever the order of this list.
EditorActions::EditorActions(EditorActionHost &host)
    : _host(host), _commands(host), _caret(host, _commands), _clipboard(host, _caret, _commands), _find(host)
{
}

bool EditorActions::handleKeyPress(const EditorKeyPress &press, bool editorHasPrimaryFocus)
{
    // The map is built for each press, so a changed host setting counts from the next key on.
    const EditorShortcutMap map({.allowReplace = _host.allowReplace(),
                                 .editorHasPrimaryFocus = editorHasPrimaryFocus,
                                 .richText = _host.richText()});
    const std::optional<detail::EditorIntent> intent = map.intentFor(press);
    if (!intent)
        return false;
    run(*intent);
    // True means that the key matched a shortcut, even if the command then found nothing to do.
    return true;
}

void EditorActions::run(const detail::EditorIntent &intent)
{
    // An intent type added to the variant needs its own _run overload here.
    std::visit([this](const auto &each) { _run(each); }, intent);
}

void EditorActions::_run(const detail::ReplaceIntent &) { _find.openFind(true); }

void EditorActions::_run(const detail::FindIntent &) { _find.openFind(false); }

void EditorActions::_run(const detail::SelectAllIntent &) { _caret.selectAll(); }

void EditorActions::_run(const detail::CopyIntent &) { _clipboard.performClipboardAction(u"copy"_s); }

void EditorActions::_run(const detail::CutIntent &) { _clipboard.performClipboardAction(u"cut"_s); }

void EditorActions::_run(const detail::PasteIntent &) { _clipboard.performClipboardAction(u"paste"_s); }

void EditorActions::_run(const detail::PastePlainIntent &) { _clipboard.performClipboardAction(u"pastePlain"_s); }

void EditorActions::_run(const detail::UndoIntent &) { _commands.undo(); }

void EditorActions::_run(const detail::RedoIntent &) { _commands.redo(); }

void EditorActions::_run(const detail::DeleteIntent &intent) { _commands.deleteText(intent.forward); }

void EditorActions::_run(const detail::IndentIntent &intent) { _commands.indent(intent.outdent); }

void EditorActions::_run(const detail::MoveIntent &intent)
{
    _caret.moveCaret(intent.extend, intent.forward, intent.byWord);
}

void EditorActions::_run(const detail::MoveLineIntent &intent) { _caret.moveLineBoundary(intent.toEnd, intent.extend); }

void EditorActions::_run(const detail::MoveDocumentIntent &intent)
{
    _caret.moveDocumentBoundary(intent.toEnd, intent.extend);
}

void EditorActions::_run(const detail::PageIntent &intent)
{
    // A page is nine tenths of the view, so some text stays in sight: at height 600 and offset
    // 1000, down goes to 1540 and up to 460. The minimum of 1 keeps a step while the view has no
    // size; jumpTo clamps the result.
    const double step = std::max(0.9 * _host.viewportHeight(), 1.0);
    const double base = _host.scrollOffset().value_or(0);
    _host.jumpTo(intent.down ? base + step : base - step);
}

void EditorActions::_run(const detail::VerticalIntent &intent) { _caret.moveVertical(intent.down, intent.extend); }

void EditorActions::_run(const detail::InsertNewlineIntent &) { _edit(&EditorDocumentController::insertNewline); }

void EditorActions::_run(const detail::InsertSoftBreakIntent &) { _edit(&EditorDocumentController::insertSoftBreak); }

void EditorActions::_run(const detail::ToggleTextMarkIntent &intent)
{
    EditorDocumentController *const controller = _host.controller();
    // A running composition blocks the toggle, so the text the input method is still building is
    // left alone.
    if (!controller || !_host.richText() || _host.hasActiveComposition())
        return;
    controller->toggleTextMark(intent.mark);
    _commands.syncAfterCommand();
}

void EditorActions::_run(const detail::HeadingIntent &intent)
{
    _commands.formattingCommand([controller = _host.controller(), level = intent.level] {
        // Asking for the level the selection already has returns it to 0, so the same shortcut
        // switches a heading on and off.
        controller->setHeadingLevel(controller->selectionHeadingLevel() == level ? 0 : level);
    });
}

void EditorActions::_run(const detail::ListIntent &intent)
{
    _commands.formattingCommand([controller = _host.controller(), style = intent.style] {
        const std::optional<DocumentBlockStyle> shared = controller->selectionBlockStyle();
        // The list is removed only if the selection reports a shared style with that same list;
        // with no shared style the requested one is set.
        controller->setListStyle(shared && shared->list() == style ? DocumentListStyle::none : style);
    });
}

void EditorActions::_run(const detail::ToggleTodoIntent &)
{
    _commands.formattingCommand([controller = _host.controller()] {
        const EditorTextSelection &selection = controller->value().selection;
        if (!selection.isValid())
            return;
        // The row of the moving end of the selection decides, so a selection over several rows
        // toggles one to-do at most.
        const int index = controller->rowAtOffset(selection.extentOffset);
        if (controller->rows()[index].isTodo())
            controller->toggleTodo(index);
    });
}

void EditorActions::_run(const detail::MoveBlocksIntent &intent)
{
    _commands.formattingCommand(
        [controller = _host.controller(), down = intent.down] { controller->moveSelectedBlocks(down); });
}

void EditorActions::_run(const detail::ClearFormattingIntent &)
{
    _commands.formattingCommand([controller = _host.controller()] { controller->clearTextFormatting(); });
}

void EditorActions::_run(const detail::RequestLinkIntent &)
{
    if (_host.richText() && !_host.hasActiveComposition())
        _host.requestLink();
}

void EditorActions::_run(const detail::ShowShortcutsIntent &) { _host.showShortcuts(); }

// Runs a plain controller edit that takes no arguments. It does not ask for rich text, so line
// breaks also work in a plain editor.
void EditorActions::_edit(void (EditorDocumentController::*edit)())
{
    EditorDocumentController *const controller = _host.controller();
    if (!controller || _host.hasActiveComposition())
        return;
    (controller->*edit)();
    _commands.syncAfterCommand();
}

} // namespace orvel
