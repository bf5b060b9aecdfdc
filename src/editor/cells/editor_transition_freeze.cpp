/*
 * Tracks one flag and the controller that owns the freeze. The may... checks only answer whether a
 * change is allowed; freeze() and thaw() then make it without checking, so callers ask first.
 * Controllers are compared by address and not owned.
 */
#include "editor/cells/editor_transition_freeze.h"

#include "editor/controller/editor_document_controller.h"

namespace orvel {

// _frozen is declared before _controller, so it is already set when the second initializer reads
// it.
EditorTransitionFreeze::EditorTransitionFreeze(EditorDocumentController &controller)
    : _frozen(controller.inputSuspended()), _controller(_frozen ? &controller : nullptr)
{
}

void EditorTransitionFreeze::followControllerChange(EditorDocumentController &previous, EditorDocumentController &next)
{
    if (&previous == &next)
        return;
    if (_frozen || previous.inputSuspended()) {
        _frozen = true;
        // An owner already recorded stays, so mayResume() keeps refusing any other controller.
        if (!_controller)
            _controller = &previous;
        return;
    }
    _frozen = next.inputSuspended();
    _controller = _frozen ? &next : nullptr;
}

bool EditorTransitionFreeze::maySuspend(const EditorDocumentController &configured,
                                        const EditorDocumentController &controller) const
{
    return &controller == &configured && controller.inputSuspended() && (!_frozen || _controller == &controller);
}

bool EditorTransitionFreeze::mayResume(const EditorDocumentController &configured,
                                       const EditorDocumentController &controller) const
{
    return &controller == &configured && !controller.inputSuspended() && _controller == &controller;
}

void EditorTransitionFreeze::freeze(EditorDocumentController &controller)
{
    _frozen = true;
    _controller = &controller;
}

void EditorTransitionFreeze::thaw()
{
    _frozen = false;
    _controller = nullptr;
}

} // namespace orvel
