#include "features/notes/session/note_document_session.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kSaveFailedText = u"Not kaydedilemedi. Metniniz korunuyor; yeniden deneyin."_s;
const QString kSaveRefusedForGoodText = u"Not kaydedilemiyor: %1 Yazdıklarınız kurtarma taslağında korunuyor."_s;

} // namespace

bool NoteDocumentSession::flush(bool allowComposing)
{
    _cancelAutosave();
    if (isDisposed() || _retired || _paused || _layoutSaveBlocked)
        return false;
    if (_draining) {
        // Asked from inside the running save (by a listener or the store): that save takes
        // up whatever changed before it finishes, so this call cannot add anything.
        _drainAllowsComposing = _drainAllowsComposing || allowComposing;
        return false;
    }
    return _drain(allowComposing, nullptr);
}

bool NoteDocumentSession::_drain(bool allowComposing, const TransitionGuard *guard)
{
    _draining = true;
    _drainAllowsComposing = allowComposing;
    bool finished = false;
    try {
        finished = _drainSteps(guard);
    } catch (const std::exception &) {
        _onDrainFailure();
    }
    _saving = false;
    _draining = false;
    _drainAllowsComposing = false;
    _notify();
    if (std::exchange(_pauseAwaitsDrain, false))
        _completeAwaitedPause();
    if (guard)
        return finished;
    return finished && !hasUnsavedChanges() && !_conflict;
}

bool NoteDocumentSession::_mayContinue(const TransitionGuard *guard) const
{
    if (isDisposed() || _retired)
        return false;
    return guard ? _checkpointMayContinue(*guard) : !_paused;
}

bool NoteDocumentSession::_tableDraftsBlock(const TransitionGuard *guard) const
{
    return guard ? hasUnacceptedTableDrafts() : _hasPendingTableDrafts();
}

bool NoteDocumentSession::_stageAndWriteForDrain(const TransitionGuard *guard)
{
    if (!_stageRecovery())
        return false;
    const bool written = _journal->flush();
    return written && _mayContinue(guard) && !_conflict && (_drainAllowsComposing || !isComposing());
}

bool NoteDocumentSession::_drainSteps(const TransitionGuard *guard)
{
    for (;;) {
        if (!_dirty && !_tableDraftsBlock(guard) && _journalHasCaughtUp())
            return true;
        if (!_stageAndWriteForDrain(guard))
            return false;
        if (!_dirty) {
            if (_tableDraftsBlock(guard))
                return false;
            // A checkpoint acknowledges only a draft that holds nothing but the saved note.
            return guard ? _flushRecoveryDraft() : _journal->acknowledge(_stored);
        }
        // The store refused this very text: the draft written above holds it, and only a
        // change of it can save.
        if (_refusal)
            return false;
        const TextDocumentContent captured = capture();
        if (!_stageAndWriteForDrain(guard))
            return false;
        _saving = true;
        _notify();
        const QString fingerprint = captured.fingerprint();
        const NoteDocument answer = fingerprint == _stored.content.fingerprint() ? _stored : _saveContent(captured);
        if (isDisposed() || _retired)
            return false;
        if (answer.summary.id() != _stored.summary.id() || answer.content.fingerprint() != fingerprint)
            throw StateError(u"Not kayıt yanıtı doğrulanamadı."_s);
        _stored = answer;
        _saving = false;
        _dirty = capture().fingerprint() != fingerprint;
        _errorText.reset();
        if (auto deferred = std::exchange(_deferredIncoming, std::nullopt))
            receive(*deferred);
        if (_conflict || !_mayContinue(guard))
            return false;
        if (_dirty)
            continue;
        if (_tableDraftsBlock(guard)) {
            // The text is saved; the table edits stay in the draft.
            _stageAndWriteForDrain(guard);
            return false;
        }
        if (guard) {
            const bool written = _writeRecoveryDraft();
            return written && _mayContinue(guard) && !_conflict && !_dirty && !hasUnacceptedTableDrafts();
        }
        const bool acknowledged = _journal->acknowledge(_stored);
        if (_dirty)
            continue;
        return acknowledged;
    }
}

NoteDocument NoteDocumentSession::_saveContent(const TextDocumentContent &content)
{
    try {
        return _store.saveContent(_storeSession, _stored.summary, content);
    } catch (const FormatError &refused) {
        // The store refuses a text that breaks the note's sync payload (too large, or invalid)
        // with a format error: the same text fails every time. Anything else (a busy or broken
        // database, a revision that moved on) may pass on the next try.
        _refusal = kSaveRefusedForGoodText.arg(refused.message());
        throw;
    }
}

void NoteDocumentSession::_onDrainFailure()
{
    _errorText = _refusal.value_or(kSaveFailedText);
    _saving = false;
    if (auto deferred = std::exchange(_deferredIncoming, std::nullopt)) {
        receive(*deferred);
        return;
    }
    if (isDisposed() || _retired)
        return;
    // A save refused because the stored revision moved on becomes a conflict this way.
    try {
        receive(_store.open(_storeSession, _stored.summary.id()));
    } catch (const std::exception &) {
    }
}

} // namespace orvel
