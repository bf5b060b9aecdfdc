/*
 * Answers whether a frozen editor is still exactly as it was at the freeze, and ends the pause by
 * resuming or retiring. The usual path is paused, checkpoint, then either retire or resume; the
 * later steps refuse until paused has been called. Each question compares the recorded session,
 * controller, lease and generations with the live ones, so a change in between turns the answer to
 * false. The editor pointer may become null on the way, and the checks on the editor are then left
 * out.
 */
#include "features/shared/document/creator_native_editor_transition_pause.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/view/creator_editor_viewport.h"
#include "features/shared/document/creator_native_document_editor.h"

namespace orvel {

CreatorNativeEditorTransitionPause::CreatorNativeEditorTransitionPause(CreatorNativeDocumentEditor &editor, Frozen frozen)
    : _editor(&editor), _frozen(std::move(frozen))
{
}

bool CreatorNativeEditorTransitionPause::_localLeaseIsExact() const
{
    EditorDocumentController &controller = *_frozen.controller;
    // Holds only while this pause's own lease is what was taken at the freeze: a foreign holder, a
    // release or a changed input generation breaks it.
    return !_frozen.foreignLease && !_frozen.lease->released() && controller.inputSuspended() &&
           controller.inputGeneration() == _frozen.inputGeneration;
}

bool CreatorNativeEditorTransitionPause::_structureIsCurrent() const
{
    if (_retired || _resumed)
        return false;
    // An editor gone while frozen can no longer take a newer pause or another session.
    if (_editor && (_editor->_pauseGeneration != _frozen.generation || _editor->_transitionPause.get() != this ||
                    _editor->_session != _frozen.session.get()))
        return false;
    // The address is compared, so a session that now holds another document no longer matches.
    return &_frozen.session->document() == _frozen.controller && _localLeaseIsExact();
}

bool CreatorNativeEditorTransitionPause::canResume() const
{
    return _joined && _frozen.sessionPaused && _structureIsCurrent();
}

bool CreatorNativeEditorTransitionPause::isCurrent() const
{
    if (!canResume() || !_frozen.admitted || !_frozen.inputSuspended || _frozen.session->hasConflict() ||
        _frozen.session->pendingTableDrafts().hasUnacceptedChangesFor(_frozen.controller))
        return false;
    // Without an editor there is no table input, dialog or deferred task left to ask about.
    if (!_editor)
        return true;
    // Tasks that arrived during the freeze have not reached the session, so a checkpoint now would
    // miss them.
    if (_editor->_deferredTasks)
        return false;
    return !_editor->_tableEditBusy && _editor->_blockingDialogCount == 0 &&
           !(_editor->_surface && _editor->_surface->hasUnacceptedTableInput());
}

bool CreatorNativeEditorTransitionPause::canReturnFromFreeze() const
{
    return !_retired && !_resumed && _localLeaseIsExact();
}

bool CreatorNativeEditorTransitionPause::canRefreeze() const
{
    // Unlike canReturnFromFreeze this does not ask for the lease: a pause that lost it can be
    // replaced by a new freeze, but not returned.
    return !_retired && !_resumed && (!_editor || _editor->_session == _frozen.session.get()) &&
           &_frozen.session->document() == _frozen.controller;
}

bool CreatorNativeEditorTransitionPause::_capturedWriterCanRetire() const
{
    // Does not look at the editor, so a session can be retired after its editor has gone.
    return _joined && _frozen.sessionPaused && !_resumed && _localLeaseIsExact() &&
           &_frozen.session->document() == _frozen.controller;
}

UiFuture<bool> CreatorNativeEditorTransitionPause::paused()
{
    // The session's pause is a call: it has finished (or failed) by the time freeze answered.
    _joined = true;
    return UiFuture<bool>::ready(_frozen.sessionPaused);
}

UiFuture<bool> CreatorNativeEditorTransitionPause::checkpoint()
{
    if (!paused().get() || !isCurrent())
        return UiFuture<bool>::ready(false);
    // Resumability is asked again because the checkpoint itself may have changed the session or
    // the lease.
    _checkpointed = _frozen.session->checkpointForTransition() && canResume();
    return UiFuture<bool>::ready(_checkpointed);
}

bool CreatorNativeEditorTransitionPause::resume()
{
    if (_resumed)
        return true;
    if (!canResume())
        return false;
    _frozen.lease->release();
    if (_frozen.controller->inputSuspended())
        return false; // another holder still suspends it
    _frozen.session->resumeAfterRecovery();
    if (_editor && !_editor->resumeInputAfterTransition(*_frozen.controller))
        return false;
    if (_editor) {
        _editor->_transitionPause.reset();
        ++_editor->_pauseGeneration;
    }
    _resumed = true;
    // Taken out before the call, so the close runs at most once.
    if (const std::function<void()> close = std::exchange(_closeAfterResume, {}))
        close();
    return true;
}

bool CreatorNativeEditorTransitionPause::retire()
{
    if (_retired)
        return true;
    // Retiring needs a successful checkpoint.
    if (!_checkpointed || !_capturedWriterCanRetire())
        return false;
    try {
        _frozen.session->retireAfterRecovery();
    } catch (const OrvelError &) {
        return false;
    }
    _retired = true;
    // The pause stays set on the editor, so a later freeze finds it retired and answers with a
    // rejected pause.
    if (_editor && _editor->_transitionPause.get() == this)
        ++_editor->_pauseGeneration;
    // The lease stays: the retired session's document stays suspended.
    return true;
}

void CreatorNativeEditorTransitionPause::editorClosed(std::function<void()> close)
{
    _closeAfterResume = std::move(close);
}

} // namespace orvel
