#include "features/creator/workspace/creator_document_workspace.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_input_lease.h"
#include "editor/session/creator_workspace_sessions.h"
#include "services/recovery/document_recovery_journal.h"
#include "features/creator/workspace/creator_workspace_transition_pause.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/shared/document/creator_native_editor_transition_pause.h"
#include "features/shared/recovery/creator_recovery_availability.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "services/editor_transition/editor_transition_membership.h"
#include "features/shared/document/pending_editor_save_registration.h"
#include "features/shared/widget_transition_participant.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/transition/editor_transition_scope.h"

namespace orvel {

void CreatorDocumentWorkspace::dependenciesChanged()
{
    _dependenciesKnown = true;
    registerPendingEditorSave(this, _pendingFlush);

    const std::shared_ptr<EditorTransitionCoordinator> coordinator = EditorTransitionScope::maybeOf(this);
    if (coordinator == _coordinator)
        return;
    _releaseCoordinator();
    _coordinator = coordinator;
    if (!_coordinator)
        return;
    const std::weak_ptr<int> alive = _alive;
    _coordinatorListener = _coordinator->addListener([this, alive] {
        // Retired writers belong to the old binding: once the transition is over the
        // workspace opens the document again from the new one.
        if (!alive.expired() && _retired && _pause && _coordinator->phase() == EditorTransitionPhase::idle)
            _leaveFrozenTransition(_pause);
    });
    if (!_participant)
        _participant = std::make_shared<WidgetTransitionParticipant<CreatorDocumentWorkspace>>(this);
    // The workspace opened its document already; admission only enrols it in the transitions.
    _membership = std::make_unique<EditorTransitionMembership>(_coordinator, [] {}, _participant);
    _membership->tryAdmit();
}

void CreatorDocumentWorkspace::_releaseCoordinator()
{
    leaveEditorTransitions(_coordinator, _coordinatorListener, _membership);
}

std::shared_ptr<EditorTransitionPause> CreatorDocumentWorkspace::freeze()
{
    if (_pause) {
        if (_pause->canReturnFromFreeze())
            return _pause;
        if (!_pause->canRefreeze())
            return std::make_shared<RejectedEditorTransitionPause>();
        // The pause lost its hold on a column (someone took the column's input since): it gives
        // the columns back, so that a new pause starts over a workspace that holds nothing of
        // it. While someone still holds a column it stays, and its bound ends the freeze.
        const std::shared_ptr<CreatorWorkspaceTransitionPause> dropped = _pause;
        if (!dropped->giveWay())
            return std::make_shared<BlockedEditorTransitionPause>();
        _transitionResumed(*dropped);
    }
    if (!_sessions || isLoading() || _busy || _switchingColumn || _allowPop || _layoutStale || _retired || _applyingRecovery
        || _recoveryHistoryOpen || _exporting || _overviewValid || _recoveryStarting || _pendingLayout
        || _tasksDuringRecovery
        || _sessions->hasPendingLayoutWrite())
        return std::make_shared<BlockedEditorTransitionPause>();
    // A column held by someone else, or whose editor has a dialog open that can still change
    // the document, blocks the transition before anything is paused.
    for (const auto &[index, session] : _sessions->openedEntries()) {
        const CreatorNativeDocumentEditor *editor = paneEditor(index);
        if (session->document().inputSuspended() || (editor && editor->isTransitionBusy()))
            return std::make_shared<BlockedEditorTransitionPause>();
    }
    _frozen = true;
    ++_pauseGeneration;
    if (_recoveryPreviewValid)
        _recoveryPreviewValid->set(false);
    _pause = std::make_shared<CreatorWorkspaceTransitionPause>(*this);
    _refresh();
    // Past the transition's bound a pause that neither resumed nor was retired lets go.
    const std::weak_ptr<int> alive = _alive;
    const std::weak_ptr<CreatorWorkspaceTransitionPause> pause = _pause;
    _parameters.delay(_parameters.transitionBound, [this, alive, pause] {
        const auto held = pause.lock();
        if (!alive.expired() && held && held == _pause && _frozen)
            _leaveFrozenTransition(held);
    });
    return _pause;
}

void CreatorDocumentWorkspace::_transitionResumed(const CreatorWorkspaceTransitionPause &pause)
{
    if (_pause.get() == &pause) {
        _pause.reset();
        ++_pauseGeneration;
    }
    _frozen = false;
    if (const std::optional<std::optional<Json>> pending = std::exchange(_pendingLayout, std::nullopt))
        _receiveLayout(*pending);
    _queueRecoveryAcknowledgement();
    _refresh();
}

bool CreatorDocumentWorkspace::_checkpointRecoveryForTransition(const DocumentRecoveryJournal *journal)
{
    if (!_hasRecovery())
        return true;
    if (!journal || journal != _recoveryJournal.get() || !_draftSession)
        return false;
    try {
        _parameters.recoveryPorts->store->verifySession(*_draftSession);
        _stagePendingRecoverySnapshot(_recoverySnapshot());
        return _recoveryJournal->flush() && _recoveryJournal->writtenSequence() >= _recoveryJournal->stagedSequence();
    } catch (const std::exception &) {
        return false;
    }
}

void CreatorDocumentWorkspace::_leaveFrozenTransition(const std::shared_ptr<CreatorWorkspaceTransitionPause> &pause)
{
    // What the columns show is stored first, so that the rebuilt workspace holds it; a column
    // that cannot be stored keeps its text in the session's recovery draft.
    if (_sessions && !pause->isRetired()) {
        for (const auto &[index, session] : _sessions->openedEntries()) {
            try {
                session->checkpointForTransition();
                session->retireAfterRecovery();
            } catch (...) {
            }
        }
    }
    _pause.reset();
    ++_pauseGeneration;
    _frozen = false;
    _retired = false;
    // The rebuild reads the blocks as stored now.
    _frozenTasks.reset();
    // The database may have been replaced: recovery binds again to what the rebuilt document reads.
    _dropRecoveryJournal();
    _draftSession.reset();
    if (_hasRecovery())
        _recoveryGeneration = _parameters.recoveryPorts->store->restoreGeneration();
    _rebuildFromDatabase();
}

} // namespace orvel
