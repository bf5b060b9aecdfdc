/*
 * Freezes the viewport's text and pointer input while its document goes through a transition, and
 * thaws it afterwards. Suspending needs a controller that is already suspended and resuming one
 * that no longer is, so the controller changes state before either call. The table host is asked
 * in both directions, and its refusal is passed on to the caller.
 */
#include "editor/controller/editor_document_controller.h"
#include "editor/view/creator_editor_table_host.h"
#include "editor/view/creator_editor_viewport.h"

namespace orvel {

bool CreatorEditorViewport::hasUnacceptedTableInput() const
{
    return _tableHost && _tableHost->hasUnacceptedTableInput();
}

bool CreatorEditorViewport::suspendInputForTransition(EditorDocumentController &controller)
{
    if (&controller != _configuration.controller || !controller.inputSuspended() ||
        (_inputFrozen && _frozenController != &controller))
        return false;
    // A repeated call for the same controller gets this far, and a refusal then must not thaw the
    // earlier freeze.
    const bool wasFrozen = _inputFrozen;
    _cancelEntryPreparation();
    _cancelWarmup();
    _inputFrozen = true;
    _frozenController = &controller;
    // A gesture begun before the freeze must not carry on after it, so its recorded start is
    // dropped.
    _mouseDragBase.reset();
    _pointerDownPosition.reset();
    _pointerMoved = false;
    _pressedCheckboxRow.reset();
    _mouseDownPosition.reset();
    _mouseDragging = false;
    _longPressWord.reset();
    _longPressOrigin.reset();
    _longPressBase.reset();
    _closeInputConnection();
    _lastSentEditingValue.reset();
    const bool agreed = !_tableHost || _tableHost->suspendInputForTransition(controller);
    if (agreed) {
        if (hasFocus())
            clearFocus();
    } else {
        // All or nothing: a transition that cannot go ahead leaves no editor frozen behind it.
        _tableHost->rollBackInputSuspension(controller);
        if (!wasFrozen) {
            _inputFrozen = false;
            _frozenController = nullptr;
        }
        // The connection was closed before the tables were asked, so a view that still has focus
        // needs it opened again.
        if (hasFocus())
            _openInputConnection();
    }
    _markNeedsBuild();
    return agreed;
}

bool CreatorEditorViewport::resumeInputAfterTransition(EditorDocumentController &controller)
{
    if (&controller != _configuration.controller || _frozenController != &controller || controller.inputSuspended())
        return false;
    // Every table is thawed, and the view with them, even when one refuses.
    const bool agreed = !_tableHost || _tableHost->resumeInputAfterTransition(controller);
    _inputFrozen = false;
    _frozenController = nullptr;
    _markNeedsBuild();
    return agreed;
}

} // namespace orvel
