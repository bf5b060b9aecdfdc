#pragma once

#include "editor/actions/editor_caret_movement.h"
#include "editor/actions/editor_clipboard_actions.h"
#include "editor/actions/editor_editing_commands.h"
#include "editor/actions/editor_intents_detail.h"
#include "editor/actions/editor_shortcut_map.h"
#include "editor/find/editor_find_state.h"

namespace orvel {

// The editor view's actions: what each intent of its shortcut map runs, with the caret
// moves, editing commands, clipboard commands and the find panel behind them. Every bound
// key is consumed; an action whose conditions fail (a composition open, input suspended,
// formatting off) does nothing. One per editor view, living as long as it.
class EditorActions {
public:
    explicit EditorActions(EditorActionHost &host);

    // Runs the intent the map holds for the key; false when the key is not bound.
    bool handleKeyPress(const EditorKeyPress &press, bool editorHasPrimaryFocus);
    void run(const detail::EditorIntent &intent);

    EditorCaretMovement &caret() { return _caret; }
    EditorEditingCommands &commands() { return _commands; }
    EditorClipboardActions &clipboard() { return _clipboard; }
    EditorFindState &find() { return _find; }

private:
    void _run(const detail::ReplaceIntent &);
    void _run(const detail::FindIntent &);
    void _run(const detail::SelectAllIntent &);
    void _run(const detail::CopyIntent &);
    void _run(const detail::CutIntent &);
    void _run(const detail::PasteIntent &);
    void _run(const detail::PastePlainIntent &);
    void _run(const detail::UndoIntent &);
    void _run(const detail::RedoIntent &);
    void _run(const detail::DeleteIntent &intent);
    void _run(const detail::IndentIntent &intent);
    void _run(const detail::MoveIntent &intent);
    void _run(const detail::MoveLineIntent &intent);
    void _run(const detail::MoveDocumentIntent &intent);
    void _run(const detail::PageIntent &intent);
    void _run(const detail::VerticalIntent &intent);
    void _run(const detail::InsertNewlineIntent &);
    void _run(const detail::InsertSoftBreakIntent &);
    void _run(const detail::ToggleTextMarkIntent &intent);
    void _run(const detail::HeadingIntent &intent);
    void _run(const detail::ListIntent &intent);
    void _run(const detail::ToggleTodoIntent &);
    void _run(const detail::MoveBlocksIntent &intent);
    void _run(const detail::ClearFormattingIntent &);
    void _run(const detail::RequestLinkIntent &);
    void _run(const detail::ShowShortcutsIntent &);

    // Runs a plain edit of the controller unless a composition is open, then syncs.
    void _edit(void (EditorDocumentController::*edit)());

    EditorActionHost &_host;
    EditorEditingCommands _commands;
    EditorCaretMovement _caret;
    EditorClipboardActions _clipboard;
    EditorFindState _find;
};

} // namespace orvel
