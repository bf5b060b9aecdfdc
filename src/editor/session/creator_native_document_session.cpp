/*
 * Keeps one open column's editor document in step with its stored task list. An edit reaches
 * _changed through the controller's listener, sets _dirty and arms a delay; _autosave then hands
 * the write to the worker, while _flush begins and completes saves in a loop on the calling
 * thread. Both routes go through _beginSave and _completeSave and share _inFlight, so at most one
 * save is open. The baseline is the last stored state, which outgoing blocks and incoming lists
 * are compared with. A list that cannot be loaded at once waits in _deferredIncoming until a save
 * ends, a pause is lifted or the local edits are discarded.
 */
#include "editor/session/creator_native_document_session.h"

#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "domain/document/creator_document_snapshot.h"
#include "editor/controller/editor_document_controller.h"
#include "core/utils/shared_write.h"
#include "editor/session/session_error_text.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Sets the flag for the scope, so that the controller's notifications of the session's own
// changes are not taken for edits.
class ApplyingPersistence {
public:
    explicit ApplyingPersistence(bool &flag) : _flag(flag) { _flag = true; }
    // Clears the flag instead of restoring its former value, so these scopes must not be nested.
    ~ApplyingPersistence() { _flag = false; }
    ApplyingPersistence(const ApplyingPersistence &) = delete;
    ApplyingPersistence &operator=(const ApplyingPersistence &) = delete;

private:
    bool &_flag;
};

} // namespace

// What the worker made of a save; read on the UI thread once the write ended.
struct CreatorNativeDocumentSession::SaveOutcome {
    // The blocks equal the baseline: the edits were undone, nothing was sent.
    bool unchanged = false;
    // The document took the write; the answer may still fail the session's own check.
    bool stored = false;
    // Caught where the write ran and rethrown by _completeSave, so the error text is made on the
    // UI thread.
    std::exception_ptr failure;
    QList<CreatorIdeaTask> result;
    // The ids found in the answer. Being a set, it is smaller than the answer when an id is
    // missing or repeated.
    QSet<qint64> liveIds;
    // Holds only rows whose id differs from the answer's, which includes rows that had none when
    // they were sent.
    QHash<int, qint64> idsByLocalKey;
    bool rowsDeleted = false;
    // What the session compares with once the answer is taken in, its texts made here.
    std::shared_ptr<const CreatorSessionBaseline> baseline;
};

CreatorNativeDocumentSession::Opening CreatorNativeDocumentSession::prepare(const QList<CreatorIdeaTask> &tasks,
                                                                           Clock clock)
{
    std::unique_ptr<EditorDocumentController> document = EditorDocumentController::fromTasks(tasks, std::move(clock));
    // The baseline uses the controller's own export, so later exports of the same document are
    // compared with text made the same way.
    auto baseline = std::make_shared<const CreatorSessionBaseline>(tasks, document->exportBlocks());
    return {.tasks = tasks, .document = std::move(document), .baseline = std::move(baseline)};
}

CreatorNativeDocumentSession::CreatorNativeDocumentSession(CreatorColumnSave save, const QList<CreatorIdeaTask> &tasks,
                                                           EditorSessionDelay delay, Clock clock,
                                                           EditorSessionWorker worker)
    : CreatorNativeDocumentSession(std::move(save), prepare(tasks, std::move(clock)), std::move(delay),
                                   std::move(worker))
{
}

CreatorNativeDocumentSession::CreatorNativeDocumentSession(CreatorColumnSave save, Opening opening,
                                                           EditorSessionDelay delay, EditorSessionWorker worker)
    : _document(std::move(opening.document)),
      _pendingTableDrafts(std::make_unique<EditorPendingTableDraftStore>(_document.get())),
      _viewportMemory(std::make_unique<EditorViewportMemory>()), _save(std::move(save)), _delay(std::move(delay)),
      _worker(std::move(worker)), _persistedTasks(std::move(opening.tasks))
{
    // Moving an opening into a session leaves its document pointer null, so using the same opening
    // twice ends here.
    if (!_document)
        throw StateError(u"CreatorNativeDocumentSession opening was taken already."_s);
    _draftListener = _pendingTableDrafts->addListener([this] { _notify(); });
    // A column that starts empty has no task to take the idea's id from, so the owner stays unset
    // here.
    if (!_persistedTasks.isEmpty())
        _recoveryIdentities.ownerIdeaId = _persistedTasks.front().ideaId();
    _recoveryIdentities.remember(_persistedTasks);
    _baseline = std::move(opening.baseline);
    // Recorded before the listener is added, so the revision the document starts with is not taken
    // for an edit.
    _observedRevision = _document->revision();
    _documentListener = _document->addListener([this] { _changed(); });
}

CreatorNativeDocumentSession::~CreatorNativeDocumentSession()
{
    if (!isDisposed())
        dispose();
}

bool CreatorNativeDocumentSession::hasUnsavedChanges() const
{
    // Retained table drafts live outside _dirty, so the session can have unsaved changes while the
    // document itself has none.
    return _dirty || _pendingTableDrafts->isNotEmpty();
}

void CreatorNativeDocumentSession::finishComposing()
{
    if (isDisposed() || _retired)
        return;
    EditorEditingValue value = _document->value();
    if (!value.isComposing())
        return;
    // Only the composing range is emptied; the value goes back with its text as it was.
    value.composing = EditorTextRange::empty();
    _document->applyEditingValue(value);
}

void CreatorNativeDocumentSession::_changed()
{
    if (_applyingPersistence || isDisposed())
        return;
    // A notification without a new revision is no edit, yet it still reaches the timer code below.
    // That way a dirty document whose save was held back by a composition gets its timer once the
    // composition ends.
    if (_document->revision() != _observedRevision) {
        _observedRevision = _document->revision();
        _dirty = true;
        if (!_hasConflict)
            _errorMessage.reset();
        _notify();
    }
    // Each notification restarts the wait: with changes at 0 ms and 300 ms the save is due at 850
    // ms, not at 550 ms.
    _cancelSaveTimer();
    if (_dirty && !_hasConflict && !_pausedForRecovery && !_retired && !_document->compositionIsActive())
        _armSaveTimer();
}

void CreatorNativeDocumentSession::_armSaveTimer()
{
    // A delay already handed out is not revoked but outdated by number. From 0, the first edit
    // cancels (1) and arms (2), the second cancels (3) and arms (4); the first callback carries 2,
    // finds 4 and does nothing.
    const quint64 generation = ++_saveTimerGeneration;
    _delay(kSaveDelay, [this, generation, alive = std::weak_ptr<int>(_lifetime)] {
        // The lifetime is tested first because the generation is a member, which must not be read
        // once the session is gone.
        if (!alive.expired() && generation == _saveTimerGeneration)
            _autosave();
    });
}

void CreatorNativeDocumentSession::_autosave()
{
    if (_inFlight) {
        // Remembered instead of begun, since _inFlight has room for one save; _workerAnswered
        // starts the waiting one.
        _saveWaiting = true;
        return;
    }
    // The conditions checked when the timer was armed may have changed during the delay, so they
    // are checked again.
    if (isDisposed() || _retired || _pausedForRecovery || _draining || _hasConflict || !_dirty
        || _document->compositionIsActive())
        return;
    // A listener told of the save's start may have flushed, and so taken it in already.
    if (!_beginSave(_document->exportBlocks()) || !_inFlight)
        return;
    const std::shared_ptr<SharedWrite> write = _inFlight->write;
    _worker([write] { write->run(); },
            [this, alive = std::weak_ptr<int>(_lifetime), weak = std::weak_ptr<SharedWrite>(write)] {
                // As long as _inFlight holds the write this lock succeeds. If it fails, the answer
                // was taken in already or the session is gone.
                const std::shared_ptr<SharedWrite> answered = weak.lock();
                if (!alive.expired() && answered)
                    _workerAnswered(answered);
            });
}

void CreatorNativeDocumentSession::_workerAnswered(const std::shared_ptr<SharedWrite> &write)
{
    // A flush, pause or dispose may have taken this answer in already.
    if (!_inFlight || _inFlight->write != write)
        return;
    // Marks a drain while listeners run, so a flush called from one of them returns false instead
    // of starting a second save, and a pause does not count as quiet yet. The former value is put
    // back afterwards.
    const bool wasDraining = std::exchange(_draining, true);
    _completeSave();
    _draining = wasDraining;
    // The waiting save's delay has run out already, so it begins at once; _autosave repeats the
    // checks itself.
    if (std::exchange(_saveWaiting, false))
        _autosave();
    else if (_dirty && !_hasConflict && !_pausedForRecovery && !_retired && !isDisposed())
        // Typed while the save ran: a flush asked for meanwhile may have stopped the timer.
        _armSaveTimer();
}

void CreatorNativeDocumentSession::settleRunningSave()
{
    // Inside a drain the save begun is the drain's own, taken in right after.
    if (!_inFlight || _draining)
        return;
    // Calls made by listeners while the answer is taken in behave as inside a drain.
    const bool wasDraining = std::exchange(_draining, true);
    _completeSave();
    _draining = wasDraining;
}

bool CreatorNativeDocumentSession::_flush(bool allowComposing, std::optional<Transition> transition)
{
    _cancelSaveTimer();
    if (isDisposed())
        return false;
    // The running save is waited for, never written again beside it.
    settleRunningSave();
    // This flush writes whatever is dirty itself, so the save that was waiting is no longer
    // needed.
    _saveWaiting = false;
    // Taking in the answer above notifies listeners, and one of them may have disposed the
    // session.
    if (isDisposed())
        return false;
    // A retired session writes nothing more; the answer only tells whether table drafts are left.
    if (_retired)
        return !_pendingTableDrafts->isNotEmpty();
    // The two kinds of flush need opposite states: a checkpoint runs only under its own pause, an
    // ordinary flush only without one.
    if (transition ? !_canCheckpointTransition(transition->generation, transition->inputEpoch, true)
                   : _pausedForRecovery)
        return false;
    if (_draining) {
        // Only a call from inside the running save gets here; it cannot wait for that save.
        _drainAllowsComposing = _drainAllowsComposing || allowComposing;
        return false;
    }
    if (_hasConflict || (_document->compositionIsActive() && !allowComposing))
        return false;
    if (_dirty) {
        _draining = true;
        _drainAllowsComposing = allowComposing;
        _drainTransition = transition;
        try {
            _drain();
        } catch (const std::exception &error) {
            // Set again because _beginSave may have cleared it before the exception, and the edits
            // must not pass for stored.
            _dirty = true;
            _errorMessage = sessionErrorText(error);
            _isSaving = false;
            _notify();
        }
        _draining = false;
        _drainAllowsComposing = false;
        _drainTransition.reset();
        // A drain that stopped early leaves the edits dirty, and that is how its failure is seen
        // here.
        if (_dirty || _hasConflict)
            return false;
        if (transition && !_canCheckpointTransition(transition->generation, transition->inputEpoch, false))
            return false;
    }
    // A checkpoint tolerates retained drafts without unaccepted changes; an ordinary flush
    // succeeds only when no draft is left.
    return transition ? !_pendingTableDrafts->hasUnacceptedChangesFor(_document.get())
                      : !_pendingTableDrafts->isNotEmpty();
}

bool CreatorNativeDocumentSession::_drainMayContinue() const
{
    return _drainTransition
           && _canCheckpointTransition(_drainTransition->generation, _drainTransition->inputEpoch, false);
}

bool CreatorNativeDocumentSession::_drain()
{
    // More than one round is needed when a listener edits the document while a save is completed:
    // the edit sets _dirty again after _beginSave cleared it.
    while (_dirty && !isDisposed() && !_hasConflict) {
        if (_drainTransition ? !_drainMayContinue() : _pausedForRecovery)
            return false;
        if (_retired)
            return false;
        if (!_drainAllowsComposing && _document->compositionIsActive())
            return false;
        // Between these two calls _draining keeps settleRunningSave from taking _inFlight, which
        // _completeSave reads without checking.
        if (!_beginSave(_document->exportBlocks()) || !_completeSave())
            return false;
    }
    return !_dirty;
}

bool CreatorNativeDocumentSession::_beginSave(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    PendingSave pending;
    pending.blocks = blocks;
    pending.expected = _persistedTasks;
    // Kept so that _acceptSaved can recognise a stored list that was read before this save.
    pending.baselineBefore = _baseline;
    pending.outcome = std::make_shared<SaveOutcome>();
    // Cleared before the write runs, so an edit made meanwhile sets it again and is saved in its
    // own turn.
    _dirty = false;
    _isSaving = true;
    _errorMessage.reset();
    CreatorDocumentWrite write;
    try {
        write = _save(blocks, pending.expected);
    } catch (const std::exception &error) {
        // The column could not begin the save, so there is nothing to finish; _saveFailed makes
        // the session dirty again.
        _saveFailed(error);
        return false;
    }
    pending.finish = std::move(write.finish);
    // Everything below runs on the worker over copies: the serialisations, the write, the
    // answer's check against the rows sent and the snapshot of what was stored.
    pending.write = std::make_shared<SharedWrite>(
        [run = std::move(write.run), outcome = pending.outcome, blocks, rows = _document->rows(),
         expected = pending.expected, baseline = _baseline] {
            SaveOutcome &made = *outcome;
            try {
                // When the texts are equal run is not called, but _completeSave still calls finish
                // with false, which lets the column document take other saves.
                if (CreatorSessionBaseline::serialize(blocks, true) == baseline->content()) {
                    made.unchanged = true;
                    return;
                }
                made.result = run();
                made.stored = true;
                for (const CreatorIdeaTask &task : made.result)
                    if (task.id())
                        made.liveIds.insert(*task.id());
                // Ids 7, 7 and 9 for three rows leave two live ids against three tasks, so the
                // answer is refused. A task without an id fails the same way, which makes reading
                // the ids below valid.
                if (made.result.size() != rows.size() || made.liveIds.size() != made.result.size())
                    throw StateError(u"Kayıt yanıtının madde kimlikleri doğrulanamadı."_s);
                // Row and answer are matched by position, which relies on the answer keeping the
                // order of the blocks sent.
                for (qsizetype i = 0; i < rows.size(); ++i)
                    if (rows[i].id() != made.result[i].id())
                        made.idsByLocalKey.insert(rows[i].localKey(), *made.result[i].id());
                // With 4, 5 and 6 stored before and 4 and 6 in the answer, 5 is no longer live and
                // the result is true.
                made.rowsDeleted = std::ranges::any_of(expected, [&](const CreatorIdeaTask &task) {
                    return task.id() && !made.liveIds.contains(*task.id());
                });
                // The sent blocks serve as the new baseline only if no id changed and the count
                // stayed the same. Otherwise the blocks are rebuilt from the answer, since those
                // sent for new rows lack the ids just given.
                const QList<CreatorIdeaDocumentBlock> baselineBlocks =
                    made.idsByLocalKey.isEmpty() && expected.size() == made.result.size()
                        ? blocks
                        : EditorDocumentController::fromTasks(made.result)->exportBlocks();
                made.baseline = std::make_shared<const CreatorSessionBaseline>(made.result, baselineBlocks);
                made.baseline->warm();
            } catch (...) {
                made.failure = std::current_exception();
            }
        });
    // Stored before the notification, so a listener that flushes finds this save and waits for it.
    _inFlight = std::move(pending);
    _notify();
    return true;
}

bool CreatorNativeDocumentSession::_completeSave()
{
    // Taken out of _inFlight before finish and the listeners run, so a call made from them cannot
    // complete the same save twice.
    const PendingSave pending = std::move(*_inFlight);
    _inFlight.reset();
    // A drain hands its write to no worker, so this call is what gets it run there; after it the
    // outcome can be read.
    pending.write->complete();
    const SaveOutcome &outcome = *pending.outcome;
    // The column document and the layout take the stored state in before the session does.
    pending.finish(outcome.stored);
    if (outcome.unchanged) {
        _isSaving = false;
        _errorMessage.reset();
        _receiveDeferredAgain();
        _notify();
        return !isDisposed();
    }
    if (outcome.failure) {
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const std::exception &error) {
            _saveFailed(error);
        }
        return false;
    }
    if (isDisposed()) {
        _isSaving = false;
        return false;
    }
    _acceptSaved(pending);
    return true;
}

void CreatorNativeDocumentSession::_acceptSaved(const PendingSave &pending)
{
    const SaveOutcome &outcome = *pending.outcome;
    // Without new ids or deleted rows the controller has nothing to learn, and its rows are left
    // alone.
    if (!outcome.idsByLocalKey.isEmpty() || outcome.rowsDeleted) {
        ApplyingPersistence applying(_applyingPersistence);
        _document->acknowledgePersistence(outcome.idsByLocalKey, outcome.liveIds);
        // Edits typed while the save ran keep the session dirty; the new ids are no edit.
        _observedRevision = _document->revision();
    }
    _persistedTasks = outcome.result;
    _recoveryIdentities.remember(outcome.result);
    _baseline = outcome.baseline;
    // Cleared before receiveTasks below, which would otherwise only put the list aside again.
    _isSaving = false;
    const std::optional<QList<CreatorIdeaTask>> deferred = std::exchange(_deferredIncoming, std::nullopt);
    const std::optional<QString> deferredSignature = std::exchange(_deferredIncomingSignature, std::nullopt);
    // A list equal to the old baseline was read before this save, and one equal to the new
    // baseline is the save's own result. Only a list that differs from both is a change from
    // elsewhere.
    if (deferred && deferredSignature != pending.baselineBefore->signature()
        && deferredSignature != _baseline->signature())
        receiveTasks(*deferred);
    _notify();
}

void CreatorNativeDocumentSession::_saveFailed(const std::exception &error)
{
    _isSaving = false;
    if (isDisposed())
        return;
    // No retry of its own: the next edit arms the timer again, and a flush tries again.
    _dirty = true;
    _errorMessage = sessionErrorText(error);
    // Comes after _dirty is set, so a differing list leads to a conflict and does not replace the
    // text that failed to save.
    _receiveDeferredAgain();
    _notify();
}

void CreatorNativeDocumentSession::receiveTasks(const QList<CreatorIdeaTask> &tasks)
{
    if (isDisposed() || _retired)
        return;
    receiveTasks(tasks, creatorDocumentSnapshot(tasks));
}

void CreatorNativeDocumentSession::receiveTasks(const QList<CreatorIdeaTask> &tasks, QString signature)
{
    if (isDisposed() || _retired)
        return;
    if (signature == _baseline->signature())
        return;
    // Kept before any decision, and a newer list replaces an older one. List and signature are set
    // and cleared together, which _loadIncoming relies on.
    _deferredIncoming = tasks;
    _deferredIncomingSignature = std::move(signature);
    // Not judged yet: the end of the save or resumeAfterRecovery looks at the list again.
    if (_isSaving || _pausedForRecovery)
        return;
    if (!_dirty && !_pendingTableDrafts->isNotEmpty() && !_document->compositionIsActive()) {
        _loadIncoming();
        return;
    }
    // Autosaves and flushes stop from here on; only _loadIncoming lifts the conflict.
    _hasConflict = true;
    _errorMessage = u"Belge başka bir yerde değişti. Yazdıklarınız korunuyor."_s;
    _cancelSaveTimer();
    _notify();
}

void CreatorNativeDocumentSession::_receiveDeferredAgain()
{
    _deferredIncomingSignature.reset();
    // Taken out first because receiveTasks may fill the member again. The list is compared anew,
    // as the baseline may have changed since it was put aside.
    if (const std::optional<QList<CreatorIdeaTask>> deferred = std::exchange(_deferredIncoming, std::nullopt))
        receiveTasks(*deferred);
}

void CreatorNativeDocumentSession::_loadIncoming()
{
    if (!_deferredIncoming)
        return;
    {
        ApplyingPersistence applying(_applyingPersistence);
        _document->loadTasks(*_deferredIncoming);
    }
    // Read after the load, so the revision it produced is not taken for an edit later.
    _observedRevision = _document->revision();
    _persistedTasks = *_deferredIncoming;
    _recoveryIdentities.remember(_persistedTasks);
    _baseline = std::make_shared<const CreatorSessionBaseline>(_persistedTasks, _document->exportBlocks(),
                                                               *_deferredIncomingSignature);
    _deferredIncoming.reset();
    _deferredIncomingSignature.reset();
    _dirty = false;
    _hasConflict = false;
    _errorMessage.reset();
    _cancelSaveTimer();
    _notify();
}

void CreatorNativeDocumentSession::discardAndReload()
{
    // Without a list kept aside nothing is dropped, so the local edits stay when there is no
    // stored state to replace them.
    if (_isSaving || _pausedForRecovery || _retired || isDisposed() || !_deferredIncoming)
        return;
    _loadIncoming();
}

bool CreatorNativeDocumentSession::_hasDifferentDeferredIncoming() const
{
    return _deferredIncomingSignature && *_deferredIncomingSignature != _baseline->signature();
}

EditorRowList CreatorNativeDocumentSession::recoveryRows() const
{
    return creatorRecoveryRows(_document->rows(), _pendingTableDrafts->entries());
}

QList<CreatorIdeaTask> CreatorNativeDocumentSession::recoveryPersistedTasks() const
{
    return creatorRecoveryPersistedTasks(recoveryRows(), _pendingTableDrafts->entries(), _persistedTasks,
                                         _recoveryIdentities);
}

void CreatorNativeDocumentSession::pauseForRecovery()
{
    settleRunningSave();
    _saveWaiting = false;
    // A new number outdates every checkpoint begun under an earlier pause.
    const int generation = ++_recoveryPauseGeneration;
    // Stays empty when the pause comes from inside a drain, and checkpointForTransition then
    // refuses to start.
    _quiescentPauseGeneration.reset();
    _pausedForRecovery = true;
    _cancelSaveTimer();
    // The running save was seen through above, so outside a drain the session is quiet at once.
    if (!isDisposed() && !_draining)
        _quiescentPauseGeneration = generation;
}

bool CreatorNativeDocumentSession::_draftsAreAccepted() const
{
    return !_pendingTableDrafts->hasUnacceptedChangesFor(_document.get());
}

bool CreatorNativeDocumentSession::_canCheckpointTransition(int generation, int inputEpoch, bool requireNoDrain) const
{
    // Holds only for the same pause and the same suspended input the transition began with; a
    // resume, a new pause or a new input generation ends it.
    return !isDisposed() && !_retired && _pausedForRecovery && generation == _recoveryPauseGeneration
           && _quiescentPauseGeneration == generation && _document->inputSuspended()
           && _document->inputGeneration() == inputEpoch && !_hasConflict && _draftsAreAccepted()
           && !_hasDifferentDeferredIncoming() && (!requireNoDrain || !_draining);
}

bool CreatorNativeDocumentSession::checkpointForTransition()
{
    if (!_quiescentPauseGeneration)
        return false;
    const Transition transition{*_quiescentPauseGeneration, _document->inputGeneration()};
    if (!_canCheckpointTransition(transition.generation, transition.inputEpoch, true))
        return false;
    const EditorEditingValue value = _document->value();
    // Serialised without ids, because the save may give new rows their ids without changing what
    // is shown.
    const QString shown = CreatorSessionBaseline::serialize(_document->exportBlocks(), false);
    const bool flushed = _flush(true, transition);
    // A successful flush is not enough: value and content must be what they were before it, and
    // the baseline must hold that same content.
    return flushed && _canCheckpointTransition(transition.generation, transition.inputEpoch, true) && !_dirty
           && !_isSaving && _document->value() == value
           && CreatorSessionBaseline::serialize(_document->exportBlocks(), false) == shown
           && _baseline->contentWithoutIds() == shown;
}

bool CreatorNativeDocumentSession::hasUncheckpointedChanges() const
{
    // Narrower than hasUnsavedChanges: drafts without unaccepted changes do not count.
    return _dirty || !_draftsAreAccepted();
}

void CreatorNativeDocumentSession::resumeAfterRecovery()
{
    if (isDisposed() || _retired)
        return;
    ++_recoveryPauseGeneration;
    _quiescentPauseGeneration.reset();
    // Lifted before the two calls below, since under a pause the list would only be put aside
    // again and the timer not armed.
    _pausedForRecovery = false;
    _receiveDeferredAgain();
    // Arms the timer for edits left dirty by the pause, without waiting for another change.
    _changed();
}

void CreatorNativeDocumentSession::retireAfterRecovery()
{
    if (!_pausedForRecovery || _draining)
        throw StateError(u"Kurtarma için kayıt kuyruğu durmadı."_s);
    _retired = true;
    _cancelSaveTimer();
}

void CreatorNativeDocumentSession::_notify()
{
    if (!isDisposed())
        notifyListeners();
}

void CreatorNativeDocumentSession::dispose()
{
    // The running save ends and reaches the column document, which waits for it.
    settleRunningSave();
    // Comes before the teardown below, so that _changed and _notify do nothing if either is still
    // called.
    DocumentEditingSession::dispose();
    _cancelSaveTimer();
    _pendingTableDrafts->removeListener(_draftListener);
    _document->removeListener(_documentListener);
    // The draft store was built over the controller's pointer, so it is disposed before the
    // controller.
    _pendingTableDrafts->dispose();
    _document->dispose();
    _recoveryIdentities.clear();
}

} // namespace orvel
