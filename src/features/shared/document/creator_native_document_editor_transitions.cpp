/*
 * Freezes an editor's input for a transition and gives it back afterwards. The freeze method hands
 * out one pause object that records the session, the input lease and the counters at that moment.
 * While that pause still stands, a repeated freeze returns the same one. An editor that cannot be
 * paused gets a rejected or blocked pause instead of a null pointer.
 */
#include "features/shared/document/creator_native_document_editor.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/view/creator_editor_viewport.h"
#include "features/shared/document/creator_native_editor_transition_pause.h"

namespace orvel {

bool CreatorNativeDocumentEditor::prepareForTransition(EditorDocumentController &controller) const
{
    return &controller == &_controller() && !isTransitionBusy() && !_session->hasConflict() &&
           !_session->pendingTableDrafts().hasUnacceptedChangesFor(&_controller()) &&
           !(_surface && _surface->hasUnacceptedTableInput());
}

bool CreatorNativeDocumentEditor::suspendInputForTransition(EditorDocumentController &controller)
{
    if (&controller != &_controller())
        return false;
    // Set before the refresh and before the surface is asked, so a false answer leaves the editor
    // frozen.
    _frozen = true;
    _refresh();
    if (_surface && !_surface->suspendInputForTransition(controller))
        return false;
    if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    return true;
}

bool CreatorNativeDocumentEditor::resumeInputAfterTransition(EditorDocumentController &controller)
{
    // The lease must be released first: a controller that is still suspended keeps the editor
    // frozen.
    if (&controller != &_controller() || controller.inputSuspended())
        return false;
    if (_surface && !_surface->resumeInputAfterTransition(controller))
        return false;
    _frozen = false;
    // Emptied before the tasks are handed on, because a pause counts leftover deferred tasks as a
    // reason not to be current.
    const std::optional<QList<CreatorIdeaTask>> deferred = std::exchange(_deferredTasks, std::nullopt);
    if (_ownsSession && deferred)
        _ownedSession->receiveTasks(*deferred);
    _refresh();
    return true;
}

std::shared_ptr<EditorTransitionPause> CreatorNativeDocumentEditor::freeze()
{
    if (_transitionPause) {
        if (_transitionPause->canReturnFromFreeze())
            return _transitionPause;
        // A retired or resumed pause, or one whose session was replaced, cannot be frozen anew.
        // Otherwise the old pause is dropped and the generation raised, which makes it stale for
        // anyone still holding it.
        if (!_transitionPause->canRefreeze())
            return std::make_shared<RejectedEditorTransitionPause>();
        _transitionPause.reset();
        ++_pauseGeneration;
    }
    if (!_ownsSession)
        return std::make_shared<RejectedEditorTransitionPause>();
    EditorDocumentController &controller = _controller();
    if (isTransitionBusy() || controller.inputSuspended())
        return std::make_shared<BlockedEditorTransitionPause>();

    CreatorNativeEditorTransitionPause::Frozen frozen;
    frozen.session = _ownedSession;
    frozen.controller = &controller;
    // A refusal does not stop the freeze; it is only recorded, and later makes isCurrent and so
    // the checkpoint fail.
    frozen.admitted = prepareForTransition(controller);
    _frozen = true;
    frozen.generation = ++_pauseGeneration;
    try {
        _ownedSession->pauseForRecovery();
        frozen.sessionPaused = true;
    } catch (const OrvelError &) {
        // The pause answers false: the transition is not admitted.
    }
    // Read before the editor takes its own lease, since afterwards a suspended controller would no
    // longer show whether someone else holds it.
    frozen.foreignLease = controller.inputSuspended();
    frozen.lease = controller.suspendInput();
    frozen.inputGeneration = controller.inputGeneration();
    frozen.inputSuspended = suspendInputForTransition(controller);
    _transitionPause = std::make_shared<CreatorNativeEditorTransitionPause>(*this, std::move(frozen));
    return _transitionPause;
}

} // namespace orvel
