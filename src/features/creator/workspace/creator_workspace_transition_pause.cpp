/*
 * Freezes every opened column of a document workspace, stores its state while nothing can change,
 * and then either gives the columns back or retires them. The constructor asks the editors, pauses
 * the sessions and takes the input leases, in that order. checkpoint, resume and retire first
 * compare this record with the live workspace and refuse when it no longer matches. A checkpoint
 * must have succeeded before retire does anything, while resume needs none. Both answer true again
 * when called after their own success.
 */
#include "features/creator/workspace/creator_workspace_transition_pause.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_input_lease.h"
#include "editor/session/creator_workspace_sessions.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/shared/document/creator_native_document_editor.h"

#include <algorithm>

namespace orvel {

CreatorWorkspaceTransitionPause::CreatorWorkspaceTransitionPause(CreatorDocumentWorkspace &owner)
    : _owner(&owner), _sessions(owner._sessions.get()), _generation(owner._generation),
      _pauseGeneration(owner._pauseGeneration), _paneNamespace(owner._paneNamespace),
      _journal(owner._recoveryJournal.get())
{
    for (const auto &[index, session] : _sessions->openedEntries()) {
        // A column without a pane key, or whose editor is already gone, gets a null editor; its
        // session is still paused and its lease still taken.
        const auto key = owner._paneKeys.find(index);
        CreatorNativeDocumentEditor *editor = key == owner._paneKeys.end() ? nullptr : key->second.data();
        EditorDocumentController &controller = session->document();
        // Every editor is asked, even after a refusal.
        if (editor && !editor->prepareForTransition(controller))
            _editorsAdmitted = false;
        _panes.push_back({index, session, editor, &controller, nullptr, 0, false, true});
    }
    // Pausing waits until every editor has been asked, so prepareForTransition runs while the
    // sessions still work and before this pause holds any input.
    for (const Pane &pane : _panes)
        pane.session->pauseForRecovery();
    _takeLeases();
    // A column without an editor counts as suspended, as nothing in it could refuse. A refusal is
    // only recorded here and makes isCurrent false later.
    for (Pane &pane : _panes)
        pane.inputSuspended = !pane.editor || pane.editor->suspendInputForTransition(*pane.controller);
}

void CreatorWorkspaceTransitionPause::_takeLeases()
{
    for (Pane &pane : _panes) {
        // Read before this pause takes its own lease; afterwards the controller would report
        // suspended input in any case, and another holder could not be told apart.
        pane.foreignLease = pane.controller->inputSuspended();
        pane.lease = pane.controller->suspendInput();
        // Read after suspendInput, so the recorded number already includes this pause's own
        // suspension and a later difference comes from elsewhere.
        pane.inputGeneration = pane.controller->inputGeneration();
    }
}

bool CreatorWorkspaceTransitionPause::_ownersAlive() const
{
    // The QPointer is tested first because it turns null when the workspace is destroyed, and the
    // remaining comparisons read through it.
    return _owner && _owner->_sessions.get() == _sessions && _owner->_generation == _generation
           && _owner->_paneNamespace == _paneNamespace && _owner->_recoveryJournal.get() == _journal;
}

bool CreatorWorkspaceTransitionPause::_rosterExact() const
{
    // Reads through the raw pool pointer, so callers check _ownersAlive first. Entries are
    // compared position by position: recorded columns 0 and 1 against opened columns 0 and 2 fail
    // at the second entry, and so does the same pair in another order.
    const QList<std::pair<int, CreatorNativeDocumentSession *>> opened = _sessions->openedEntries();
    if (opened.size() != qsizetype(_panes.size()))
        return false;
    for (qsizetype entry = 0; entry < opened.size(); ++entry)
        if (opened[entry].first != _panes[entry].index || opened[entry].second != _panes[entry].session)
            return false;
    return true;
}

bool CreatorWorkspaceTransitionPause::_leasesExact() const
{
    // A lease held by someone else at the freeze fails this check from the start, so such a pause
    // neither checkpoints nor resumes. With no opened columns the answer is true.
    for (const Pane &pane : _panes) {
        if (pane.foreignLease || !pane.lease || pane.lease->released() || &pane.session->document() != pane.controller
            || !pane.controller->inputSuspended() || pane.controller->inputGeneration() != pane.inputGeneration)
            return false;
    }
    return true;
}

bool CreatorWorkspaceTransitionPause::_structurallyCurrent() const
{
    return !_resumed && !_retired && !_superseded && _owner && _owner->_pause.get() == this
           && _owner->_pauseGeneration == _pauseGeneration && _ownersAlive() && _rosterExact() && _leasesExact();
}

bool CreatorWorkspaceTransitionPause::canReturnFromFreeze() const
{
    return !_resumed && !_retired && !_superseded && _leasesExact();
}

bool CreatorWorkspaceTransitionPause::canRefreeze() const
{
    // Leaves the leases out on purpose: a pause that went stale through a lease alone can still be
    // replaced.
    return !_resumed && !_retired && !_superseded && _ownersAlive() && _rosterExact();
}

bool CreatorWorkspaceTransitionPause::_releaseLeasesUnlessHeldElsewhere()
{
    // All own leases go first; a controller that is still suspended afterwards must be held by
    // another party. The released leases are not taken back here, which giveWay does itself.
    for (Pane &pane : _panes)
        if (pane.lease && !pane.lease->released())
            pane.lease->release();
    return std::none_of(_panes.begin(), _panes.end(), [](const Pane &pane) { return pane.controller->inputSuspended(); });
}

bool CreatorWorkspaceTransitionPause::_giveColumnsBack()
{
    _owner->_handFrozenTasksOn();
    for (const Pane &pane : _panes)
        pane.session->resumeAfterRecovery();
    // A refusal is remembered but does not end the loop, so the remaining editors still get their
    // input back.
    bool resumed = true;
    for (const Pane &pane : _panes)
        if (pane.editor && !pane.editor->resumeInputAfterTransition(*pane.controller))
            resumed = false;
    return resumed;
}

bool CreatorWorkspaceTransitionPause::giveWay()
{
    // A column someone else still holds blocks the new pause as well: this one holds every
    // column again, so that nothing saves or types into it, until the transition's bound.
    if (!_releaseLeasesUnlessHeldElsewhere()) {
        // The new round records the other holder as a foreign lease, which fails _leasesExact from
        // then on.
        _takeLeases();
        return false;
    }
    // Set before the columns wake up, so the pause already answers as replaced while they resume.
    // An editor's refusal does not stop it from giving way.
    _superseded = true;
    _giveColumnsBack();
    return true;
}

UiFuture<bool> CreatorWorkspaceTransitionPause::paused()
{
    // The sessions' pauses are calls: every save in flight has answered by now.
    return UiFuture<bool>::ready(!_superseded && _ownersAlive());
}

bool CreatorWorkspaceTransitionPause::canResume() const { return _structurallyCurrent(); }

bool CreatorWorkspaceTransitionPause::isCurrent() const
{
    // Blocks or a layout that arrived while frozen must reach the columns before anything is checkpointed.
    if (!canResume() || !_editorsAdmitted || _owner->_layoutStale || _owner->_frozenTasks || _owner->_pendingLayout)
        return false;
    // The editors are asked anew on each call, so the answer reflects them now and not at the
    // freeze.
    for (const Pane &pane : _panes) {
        if (pane.session->hasConflict() || !pane.inputSuspended)
            return false;
        if (pane.editor && !pane.editor->prepareForTransition(*pane.controller))
            return false;
    }
    return true;
}

UiFuture<bool> CreatorWorkspaceTransitionPause::checkpoint()
{
    // The recovery draft is written before the columns and once more after them.
    if (!isCurrent() || _owner->_recoveryStarting || !_owner->_checkpointRecoveryForTransition(_journal))
        return UiFuture<bool>::ready(false);
    for (const Pane &pane : _panes) {
        // Checked again before each column, as storing the previous one may have changed the
        // workspace.
        if (!isCurrent())
            return UiFuture<bool>::ready(false);
        try {
            if (!pane.session->checkpointForTransition())
                return UiFuture<bool>::ready(false);
        } catch (...) {
            // An exception counts as a refusal, so the caller sees only a false result.
            return UiFuture<bool>::ready(false);
        }
    }
    // The sessions are paused, and a flush of the pool would refuse: the columns' own
    // checkpoints stored them, and only their layout may still wait.
    if (!isCurrent() || _owner->_layoutStale || _sessions->hasPendingLayoutWrite())
        return UiFuture<bool>::ready(false);
    for (const Pane &pane : _panes)
        if (pane.session->hasUncheckpointedChanges() || pane.session->isSaving() || pane.session->hasConflict())
            return UiFuture<bool>::ready(false);
    // The draft on disk then equals the saved state.
    if (!isCurrent() || !_owner->_checkpointRecoveryForTransition(_journal))
        return UiFuture<bool>::ready(false);
    // Reached only when every step above succeeded; this is what opens the way for retire.
    _checkpointed = canResume();
    return UiFuture<bool>::ready(_checkpointed);
}

bool CreatorWorkspaceTransitionPause::resume()
{
    if (_resumed)
        return true;
    if (!canResume())
        return false;
    // Someone else still holds a column: the workspace stays frozen until its bound retires it.
    if (!_releaseLeasesUnlessHeldElsewhere() || !_giveColumnsBack())
        return false;
    _resumed = true;
    // Told last, when isResumed already answers true.
    _owner->_transitionResumed(*this);
    return true;
}

bool CreatorWorkspaceTransitionPause::retire()
{
    if (_retired)
        return true;
    // Retiring ends the sessions, so without a completed checkpoint their unsaved changes would
    // have nowhere to go.
    if (!_checkpointed || !_structurallyCurrent())
        return false;
    for (const Pane &pane : _panes) {
        try {
            pane.session->retireAfterRecovery();
        } catch (...) {
            return false;
        }
    }
    // Both flags are set only after every session has retired; an exception above leaves them
    // untouched.
    _retired = true;
    _owner->_retired = true;
    // The draft belongs to the database being replaced: nothing more is written to it.
    _owner->_dropRecoveryJournal();
    return true;
}

} // namespace orvel
