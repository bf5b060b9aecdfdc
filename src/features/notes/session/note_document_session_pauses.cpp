/*
 * Halts a note session for a recovery or history operation, makes sure its text is kept, and then
 * retires it or lets it go on. A pause counts as checkpointed once the text is known to be stored
 * or a recovery draft is written. checkpointForTransition then saves under a guard that notices
 * edits made meanwhile, and retireAfterTransitionCheckpoint needs its success. Until that final
 * retirement, resumeAfterCancelledRecovery leads back to editing.
 */
#include "features/notes/session/note_document_session.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kUnavailableText = u"Not editörü geçiş için kullanılamıyor."_s;
const QString kCheckpointFailedText = u"Not taslağı güvenli biçimde kontrol noktasına alınamadı."_s;

} // namespace

void NoteDocumentSession::pauseForRecovery()
{
    _pause(true);
}

void NoteDocumentSession::pauseForHistory()
{
    _pause(false);
}

// Returning without an exception does not yet mean checkpointed: during a running save the call
// leaves _pausing set, and _completeAwaitedPause finishes the work later.
void NoteDocumentSession::_pause(bool recovery)
{
    if (_pausing) {
        // The same kind shares the pause already under way.
        if (recovery == _pauseIsRecovery)
            return;
        throw StateError(u"Not başka bir işlem için duraklatılıyor."_s);
    }
    if (isDisposed() || _retired)
        throw StateError(kUnavailableText);
    _pauseCheckpointed = false;
    _transitionCheckpointed = false;
    _paused = true;
    _cancelAutosave();
    _pauseIsRecovery = recovery;
    _pausing = true;
    if (_draining) {
        // Asked from inside a running save: the save is answered and verified first.
        _pauseAwaitsDrain = true;
        return;
    }
    try {
        _completePause();
    } catch (...) {
        // Left set, this flag would make the next pause of the same kind return at once as if one
        // were under way.
        _pausing = false;
        throw;
    }
    _pausing = false;
}

// The caller of the pause has long returned, so an OrvelError becomes the note's error text
// instead of travelling on.
void NoteDocumentSession::_completeAwaitedPause()
{
    try {
        _completePause();
    } catch (const OrvelError &error) {
        if (!isDisposed())
            _errorText = error.message();
    }
    _pausing = false;
    _notify();
}

void NoteDocumentSession::_completePause()
{
    if (isDisposed() || _retired || !_paused)
        throw StateError(kUnavailableText);
    // A history pause may skip the draft when nothing is dirty, no table draft is pending and the
    // journal has caught up; a recovery pause writes one in any case.
    const bool alreadySafe = !_pauseIsRecovery && !_dirty && !_hasPendingTableDrafts() && _journalHasCaughtUp();
    const bool safe = alreadySafe || _writeRecoveryDraft();
    if (safe && !hasUnacceptedTableDrafts() && !isDisposed() && !_retired && _paused) {
        _pauseCheckpointed = true;
        return;
    }
    // A failed checkpoint takes the pause back before throwing, so the note does not stay locked.
    _paused = false;
    _pauseCheckpointed = false;
    throw StateError(kCheckpointFailedText);
}

bool NoteDocumentSession::_checkpointMayBegin() const
{
    if (isDisposed() || _retired || !_paused || !_pauseCheckpointed || _conflict || hasUnacceptedTableDrafts() ||
        _layoutBusy || _layoutSaveBlocked)
        return false;
    for (const auto &[id, editor] : _editors) {
        if (!editor->controller().inputSuspended())
            return false;
    }
    return true;
}

// Tells whether the editors are still the ones the guard recorded, untouched. If a revision was 7
// when the guard was taken and is 8 now, the answer is false, even when the save itself succeeded.
bool NoteDocumentSession::_checkpointMayContinue(const TransitionGuard &guard) const
{
    if (!_checkpointMayBegin() || _columnIds() != guard.columnIds || _editors.size() != guard.inputs.size())
        return false;
    for (const auto &[id, input] : guard.inputs) {
        const auto editor = _editors.find(id);
        if (editor == _editors.end())
            return false;
        const EditorDocumentController &controller = editor->second->controller();
        if (&controller != input.controller || !controller.inputSuspended() ||
            controller.inputGeneration() != input.inputGeneration || controller.revision() != input.revision)
            return false;
    }
    return true;
}

std::optional<NoteDocumentSession::TransitionGuard> NoteDocumentSession::_takeTransitionGuard() const
{
    if (!_checkpointMayBegin())
        return std::nullopt;
    TransitionGuard guard{.columnIds = _columnIds(), .inputs = {}};
    for (const auto &[id, editor] : _editors) {
        const EditorDocumentController &controller = editor->controller();
        guard.inputs.emplace(id, InputGuard{&controller, controller.inputGeneration(), controller.revision()});
    }
    return guard;
}

bool NoteDocumentSession::checkpointForTransition()
{
    _cancelAutosave();
    const std::optional<TransitionGuard> guard = _takeTransitionGuard();
    if (!guard || _draining) {
        _transitionCheckpointed = false;
        return false;
    }
    const bool finished = _drain(true, &*guard);
    // A finished drain is not enough: the guard must still match and nothing may have become dirty
    // while it ran.
    const bool result = finished && _checkpointMayContinue(*guard) && !_dirty && !hasUnacceptedTableDrafts();
    _transitionCheckpointed = result;
    return result;
}

bool NoteDocumentSession::retireAfterTransitionCheckpoint()
{
    if (_retiredForGood)
        return true;
    if (isDisposed() || !_paused || !_pauseCheckpointed || !_transitionCheckpointed || _draining || _pausing)
        return false;
    _cancelAutosave();
    _retiredForGood = true;
    _retired = true;
    return true;
}

// Clears both checkpoint marks too, so a later retirement needs a new pause and a new checkpoint.
// After a final retirement it does nothing.
void NoteDocumentSession::resumeAfterCancelledRecovery()
{
    if (isDisposed() || _retiredForGood || _draining || _pausing)
        return;
    _retired = false;
    _paused = false;
    _pauseCheckpointed = false;
    _transitionCheckpointed = false;
    if (_dirty && !_conflict && !isComposing()) {
        _cancelAutosave();
        _armAutosave();
    }
    _notify();
}

bool NoteDocumentSession::retireForRecovery()
{
    if (_retiredForGood)
        return true;
    _retired = true;
    _cancelAutosave();
    // Called from inside a running save, it stops that save at its next check.
    const bool result = (!_holdsTextTheStoreLacks() || _writeRecoveryDraft()) && !_hasPendingTableDrafts();
    if (_retiredForGood)
        return true;
    // Text that could not be kept stays in a live session, so the retirement is withdrawn.
    if (!result && !isDisposed())
        _retired = false;
    return result;
}

} // namespace orvel
