/*
 * Holds a note page still while an editor transition runs, then gives it back or lets its session
 * go. The page's freeze() builds the pause, whose constructor records and suspends the page;
 * paused() fixes the verdict, checkpoint() stores the session, and then either resume() or
 * retire() ends the pause, each refusing once the other has succeeded. The record is compared
 * again with the live page along the way, so a change in between stops the transition. Both
 * endings call back into the page, which drops its reference and unfreezes.
 */
#include "features/notes/note_document_transition_pause.h"
#include "features/shared/document/creator_native_editor_transition_pause.h"

#include "editor/controller/editor_document_controller.h"
#include "features/notes/note_document_page.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/notes/session/note_editing_pane.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "services/editor_transition/editor_transition_membership.h"

#include <QTimer>
#include <set>

namespace orvel {

// Never stops at the first problem: failures are gathered in flags that paused() reads, so what
// was suspended up to then stays on record for resume().
NoteDocumentTransitionPause::NoteDocumentTransitionPause(NoteDocumentPage &owner)
    : _owner(&owner), _session(owner._session), _store(owner._parameters.store), _binding(owner._parameters.binding),
      _noteId(owner._parameters.noteId), _sessionEpoch(owner._sessionEpoch)
{
    if (_session) {
        for (const TextDocumentColumn &column : _session->columns())
            _columnIds << column.id();
        _controllers = _session->openedControllers();
    }
    _eligible = !_session || !_session->isRetired();

    // Two pane indexes can hold the same editor; the set keeps it from being suspended and resumed
    // twice.
    std::set<const CreatorNativeDocumentEditor *> seen;
    for (const auto &[index, editor] : owner._paneKeys) {
        if (!editor || !seen.insert(editor.data()).second)
            continue;
        if (!_session) {
            _eligible = false;
            continue;
        }
        // The pane index is a position in the column list: with two columns, index 2 finds no
        // controller and makes the pause ineligible.
        const auto controller = index < _columnIds.size() ? _controllers.find(_columnIds[index]) : _controllers.end();
        if (controller == _controllers.end()) {
            _eligible = false;
            continue;
        }
        // A refusing editor is still recorded, so it is suspended and resumed with the others.
        if (!editor->prepareForTransition(*controller->second))
            _eligible = false;
        _panes.push_back({editor, controller->second, false});
    }

    for (const auto &[columnId, controller] : _controllers) {
        // Read before suspendInput(), after which the controller would report itself suspended
        // either way. The generation and revision below are read after it, so the suspension
        // itself does not count as a change.
        const bool alreadySuspended = controller->inputSuspended();
        std::shared_ptr<EditorInputLease> lease = controller->suspendInput();
        _inputs.emplace(columnId,
                        Input{controller, lease, alreadySuspended, controller->inputGeneration(), controller->revision()});
        if (alreadySuspended || lease->released() || !controller->inputSuspended())
            _eligible = false;
    }

    // Skipped when the session no longer serves the page's store, binding and note, or the page is
    // in the middle of something; paused() then answers false.
    if (_session && owner._parameters.bindingReady && &_session->store() == _store.get()
        && _session->storeSession() == _binding && _session->storedDocument().summary.id() == _noteId
        && !_session->isRetired() && !owner._busy && !owner._closing && !owner._switchingColumn
        && !owner._reopenRequired) {
        _sessionPauseStarted = true;
        try {
            _session->pauseForRecovery();
        } catch (...) {
            // Kept instead of thrown, so that the pause comes into being with its leases and can
            // still be resumed.
            _sessionPauseError = std::current_exception();
        }
    }
    _sessionPauseRequested = !_session || _sessionPauseStarted;

    for (Pane &pane : _panes) {
        pane.inputSuspended = pane.editor->suspendInputForTransition(*pane.controller);
        if (!pane.inputSuspended)
            _panesSuspended = false;
    }
    _unscoped = !owner._coordinator && !owner._membership;
}

// Worked out on the first call and cached. Later changes do not alter this answer; isCurrent() is
// the one that looks again.
UiFuture<bool> NoteDocumentTransitionPause::paused()
{
    if (!_paused) {
        // The session's pause and the page's position writes are one call each here: both have
        // answered by now.
        const bool ok = _sessionPauseRequested && _eligible && _panesSuspended && !_sessionPauseError
                        && (!_session || _sessionPauseStarted);
        // Set even when the answer is false, because canResume() needs it: a failed pause must
        // still be able to give the page back. Blockers are left out of _matchedAtJoin, so a
        // conflict alone makes paused() false while the snapshot still counts as matched.
        _joined = true;
        _matchedAtJoin = ok && _inputSnapshotMatches();
        _paused = UiFuture<bool>::ready(_matchedAtJoin && _blockersResolved());
    }
    return *_paused;
}

UiFuture<bool> NoteDocumentTransitionPause::checkpoint()
{
    if (!paused().get() || !isCurrent())
        return UiFuture<bool>::ready(false);
    _checkpointed = !_session || _session->checkpointForTransition();
    // Checked again after the save: if a revision moved or a conflict came up meanwhile, the
    // checkpoint does not count and retire() will refuse.
    _checkpointed = _checkpointed && isCurrent();
    return UiFuture<bool>::ready(_checkpointed);
}

bool NoteDocumentTransitionPause::isCurrent() const
{
    return !_resumed && !_retired && _joined && _matchedAtJoin && _eligible && _panesSuspended
           && _inputSnapshotMatches() && _blockersResolved();
}

// Once resumed, the leases are released and the full snapshot can no longer match, so just the
// page's target and session are compared.
bool NoteDocumentTransitionPause::canResume() const
{
    if (_retired || !_joined)
        return false;
    return _resumed ? _ownerIdentityMatches() : _inputSnapshotMatches();
}

bool NoteDocumentTransitionPause::isReusable() const { return !_resumed && !_retired && _inputSnapshotMatches(); }

bool NoteDocumentTransitionPause::retains(const NoteDocumentSession *session) const
{
    return session && session == _session.get() && !_resumed && !_retired;
}

bool NoteDocumentTransitionPause::resume()
{
    if (_resumed)
        return true;
    if (_retired || !canResume())
        return false;
    // Leases go before the panes, so this pause no longer holds a controller when its editor is
    // asked to take input again.
    for (auto &[columnId, input] : _inputs) {
        if (!input.lease->released())
            input.lease->release();
    }
    for (const Pane &pane : _panes) {
        if (pane.inputSuspended && pane.editor && !pane.editor->resumeInputAfterTransition(*pane.controller))
            return false;
    }
    if (_session)
        _session->resumeAfterCancelledRecovery();
    _resumed = true;
    // The page drops its reference to this pause in the callback; without this one the object
    // could be destroyed while still running.
    const auto keep = shared_from_this();
    if (_owner)
        _owner->_transitionResumed(*this);
    else if (_session && !_session->isDisposed())
        _session->dispose();
    return true;
}

// Needs a matched join and a successful checkpoint, so a session is not retired before its content
// was stored. A repeated call answers true.
bool NoteDocumentTransitionPause::retire()
{
    if (_retired)
        return true;
    if (_resumed || !_joined || !_matchedAtJoin || !_checkpointed)
        return false;
    if (_session && !_session->retireAfterTransitionCheckpoint())
        return false;
    _retired = true;
    const auto keep = shared_from_this();
    if (_owner)
        _owner->_transitionRetired(*this);
    else if (_session && !_session->isDisposed())
        _session->dispose();
    return true;
}

// The page must still be on the same session epoch, store, binding and note. A pause taken without
// a session matches just a page that still has none.
bool NoteDocumentTransitionPause::_ownerIdentityMatches() const
{
    if (!_owner)
        return false;
    const NoteDocumentPage &page = *_owner;
    if (page._sessionEpoch != _sessionEpoch || page._parameters.store != _store || !(page._parameters.binding == _binding)
        || page._parameters.noteId != _noteId)
        return false;
    if (!_session)
        return !page._session;
    return page._session == _session && &_session->store() == _store.get() && _session->storeSession() == _binding
           && _session->storedDocument().summary.id() == _noteId;
}

bool NoteDocumentTransitionPause::_inputSnapshotMatches() const
{
    if (!_ownerIdentityMatches())
        return false;
    if (!_session)
        return _controllers.empty() && _inputs.empty();
    // A column opened since the freeze shows here: one recorded controller against two opened
    // columns is a mismatch.
    if (_session->isRetired() || _session->openedColumnCount() != int(_controllers.size()))
        return false;
    QStringList columnIds;
    for (const TextDocumentColumn &column : _session->columns())
        columnIds << column.id();
    const std::map<QString, EditorDocumentController *> opened = _session->openedControllers();
    // The id lists are compared in order, so moved columns count as a change too.
    if (columnIds != _columnIds || opened.size() != _controllers.size() || _inputs.size() != _controllers.size())
        return false;
    for (const auto &[columnId, controller] : _controllers) {
        const auto input = _inputs.find(columnId);
        const auto now = opened.find(columnId);
        // A controller that was already suspended at the freeze fails here for good, since its
        // input was not this pause's to hold.
        if (input == _inputs.end() || now == opened.end() || now->second != controller
            || input->second.controller != controller || input->second.alreadySuspended
            || input->second.lease->released() || !controller->inputSuspended()
            || controller->inputGeneration() != input->second.inputGeneration
            || controller->revision() != input->second.revision)
            return false;
    }
    for (const Pane &pane : _panes) {
        // An editor that has gone is accepted; one that now shows another controller is not.
        if (pane.editor && &pane.editor->session().document() != pane.controller)
            return false;
    }
    return true;
}

// Page states that forbid a transition although the snapshot still matches, such as an open link
// list or an unresolved conflict.
bool NoteDocumentTransitionPause::_blockersResolved() const
{
    if (_retired || _resumed || !_owner)
        return false;
    const NoteDocumentPage &page = *_owner;
    if (page._busy || page._closing || page._switchingColumn || page._reopenRequired || page._linksOpen)
        return false;
    if (!_session)
        return true;
    return !_session->hasConflict() && !_session->hasUnacceptedTableDrafts();
}

std::shared_ptr<EditorTransitionPause> NoteDocumentPage::freeze()
{
    if (_pause && _pause->isReusable())
        return _pause;
    // Reached when no pause can be reused, so a suspended controller here is held by someone else
    // or by a stale pause; freezing on top of that is refused.
    bool controllerHeld = false;
    if (_session) {
        for (const auto &[columnId, controller] : _session->openedControllers())
            controllerHeld = controllerHeld || controller->inputSuspended();
    }
    if (!_parameters.bindingReady || _busy || _closing || _switchingColumn || _reopenRequired || _linksOpen
        || _loadsInFlight > 0
        || _retired || (_session && _session->isRetired()) || controllerHeld)
        return std::make_shared<BlockedEditorTransitionPause>();
    // Done before the pause is built, so the changes these calls make are finished when the
    // snapshot is taken.
    _frozen = true;
    _invalidateCommand();
    _invalidateViewPositionWrites();
    _refresh();
    _pause = std::make_shared<NoteDocumentTransitionPause>(*this);
    return _pause;
}

bool NoteDocumentPage::_retainedByPause(const SessionPtr &session) const
{
    return _pause && _pause->retains(session.get());
}

void NoteDocumentPage::_onTransitionAdmitted(const EditorTransitionMembership *membership)
{
    if (membership && membership == _membership.get())
        _requestLoad();
}

// Loads wait until the coordinator is idle and this page's membership is admitted; other phases
// are ignored.
void NoteDocumentPage::_onTransitionGateChanged()
{
    if (_coordinator && _coordinator->phase() == EditorTransitionPhase::idle && _membership
        && _membership->isAdmitted())
        _requestLoad();
}

void NoteDocumentPage::_transitionResumed(NoteDocumentTransitionPause &pause)
{
    // A pause the page no longer holds must not unfreeze it, as a newer one may be in force.
    if (_pause.get() == &pause) {
        _pause.reset();
        _frozen = false;
        _refresh();
    }
}

void NoteDocumentPage::_transitionRetired(NoteDocumentTransitionPause &pause)
{
    _retired = true;
    if (_pause.get() == &pause) {
        _pause.reset();
        _frozen = false;
        // The page may have moved to another session already; reopening is required just when it
        // still shows the retired one.
        if (_session == pause.session())
            _reopenRequired = true;
    }
    // Shows the progress circle; the columns leave before the session is disposed below.
    _refresh();
    if (!pause.session())
        return;
    _disposeAfterFrame(pause.session());
    const std::weak_ptr<int> alive = _alive;
    // Runs on a later turn of the event loop, so the page can take a new target first. The lambda
    // holds the pause, whose old note id and epoch are compared then.
    QTimer::singleShot(0, this, [this, alive, retired = pause.shared_from_this()] {
        if (alive.expired() || !_canReopenUnscopedRetarget(*retired))
            return;
        _retired = false;
        _refresh();
        _requestLoad();
    });
}

// Without a coordinator or membership, nothing else would ask this page to load again. It reopens
// just for a move to another note in the same store and binding: from note a to b it does, from a
// to a it stays retired.
bool NoteDocumentPage::_canReopenUnscopedRetarget(const NoteDocumentTransitionPause &pause) const
{
    return pause.unscoped() && !_coordinator && !_membership && !_pause && _retired && pause.session()
           && pause.session()->isRetired() && !_session && _sessionEpoch != pause.sessionEpoch()
           && _parameters.bindingReady && _parameters.store == pause.store() && _parameters.binding == pause.binding()
           && _parameters.noteId != pause.noteId();
}

} // namespace orvel
