#pragma once

#include <functional>

namespace orvel {

class EditorActionHost;

// The editing keys' commands on the view's controller and what they share: after every
// command the caret geometry goes to the input method and the caret into view; an edit the
// document refuses is told in the view's message line; and a deletion next to a folded
// section first opens it instead of removing text the user cannot see.
class EditorEditingCommands {
public:
    explicit EditorEditingCommands(EditorActionHost &host) : _host(host) {}

    void syncAfterCommand();
    // False when the edit threw a FormatError: its message is shown, or "Bu düzenleme
    // uygulanamadı." for an empty one. Other errors pass through.
    bool applyRejectableEdit(const std::function<void()> &edit);
    // Only with formatting on, no composition open and input not suspended; syncs also
    // after a refused edit.
    void formattingCommand(const std::function<void()> &edit);
    // Backspace (false) and Delete (true).
    void deleteText(bool forward);
    // Opens the collapsed sections beside a collapsed caret in the direction of the
    // deletion; true when it opened one, and then the key press deletes nothing.
    bool revealDeletionBoundary(bool forward);
    void indent(bool outdent);
    void undo();
    void redo();

private:
    EditorActionHost &_host;
};

} // namespace orvel
