#include "editor/session/creator_native_document_session.h"

#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "domain/document/creator_document_snapshot.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/session_error_text.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The lone blank row a new or emptied column shows; it stands for no content at all.
bool isSyntheticEmptyDocumentPlaceholder(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    if (blocks.size() != 1)
        return false;
    const CreatorIdeaDocumentBlock &block = blocks.front();
    return !block.id && block.depth == 0 && block.title.isEmpty() && !block.isCompleted
           && block.blockType == CreatorIdeaBlockType::paragraph && block.priority == 3 && !block.plannedDate
           && (!block.textFormat || block.textFormat->isEmpty()) && !block.table;
}

// Sets the flag for the scope, so that the controller's notifications of the session's own
// changes are not taken for edits.
class ApplyingPersistence {
public:
    explicit ApplyingPersistence(bool &flag) : _flag(flag) { _flag = true; }
    ~ApplyingPersistence() { _flag = false; }
    ApplyingPersistence(const ApplyingPersistence &) = delete;
    ApplyingPersistence &operator=(const ApplyingPersistence &) = delete;

private:
    bool &_flag;
};

} // namespace

CreatorNativeDocumentSession::CreatorNativeDocumentSession(CreatorDocumentSave save, const QList<CreatorIdeaTask> &tasks,
                                                           EditorSessionDelay delay, Clock clock)
    : _document(EditorDocumentController::fromTasks(tasks, std::move(clock))),
      _pendingTableDrafts(std::make_unique<EditorPendingTableDraftStore>(_document.get())),
      _viewportMemory(std::make_unique<EditorViewportMemory>()), _save(std::move(save)), _delay(std::move(delay)),
      _persistedTasks(tasks)
{
    _draftListener = _pendingTableDrafts->addListener([this] { _notify(); });
    if (!tasks.isEmpty())
        _recoveryIdentities.ownerIdeaId = tasks.front().ideaId();
    _recoveryIdentities.remember(tasks);
    _baselineSignature = creatorDocumentSnapshot(tasks);
    _setBaselineContent(_document->exportBlocks());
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
    return _dirty || _pendingTableDrafts->isNotEmpty();
}

void CreatorNativeDocumentSession::finishComposing()
{
    if (isDisposed() || _retired)
        return;
    EditorEditingValue value = _document->value();
    if (!value.isComposing())
        return;
    value.composing = EditorTextRange::empty();
    _document->applyEditingValue(value);
}

QString CreatorNativeDocumentSession::_serializeContent(const QList<CreatorIdeaDocumentBlock> &blocks, bool withIds)
{
    Json content = Json::array();
    if (!withIds && isSyntheticEmptyDocumentPlaceholder(blocks))
        return writeJson(content);
    for (const CreatorIdeaDocumentBlock &block : blocks) {
        Json entry = Json::array();
        if (withIds)
            entry.push_back(block.id ? Json(*block.id) : Json());
        entry.push_back(block.depth);
        entry.push_back(jsonString(block.title));
        entry.push_back(block.textFormat && !block.textFormat->isEmpty() ? block.textFormat->toJson() : Json());
        entry.push_back(block.table ? block.table->toJson() : Json());
        entry.push_back(block.isCompleted);
        entry.push_back(block.createdAt.microsecondsSinceEpoch());
        entry.push_back(jsonString(toCode(block.blockType)));
        entry.push_back(block.priority);
        entry.push_back(block.plannedDate ? Json::array({block.plannedDate->year(), block.plannedDate->month(),
                                                         block.plannedDate->day()})
                                          : Json());
        content.push_back(std::move(entry));
    }
    return writeJson(content);
}

void CreatorNativeDocumentSession::_setBaselineContent(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    _baselineContent = _serializeContent(blocks, true);
    _baselineContentWithoutIds = _serializeContent(blocks, false);
}

void CreatorNativeDocumentSession::_changed()
{
    if (_applyingPersistence || isDisposed())
        return;
    if (_document->revision() != _observedRevision) {
        _observedRevision = _document->revision();
        _dirty = true;
        if (!_hasConflict)
            _errorMessage.reset();
        _notify();
    }
    _cancelSaveTimer();
    if (_dirty && !_hasConflict && !_pausedForRecovery && !_retired && !_document->compositionIsActive())
        _armSaveTimer();
}

void CreatorNativeDocumentSession::_armSaveTimer()
{
    const quint64 generation = ++_saveTimerGeneration;
    _delay(kSaveDelay, [this, generation, alive = std::weak_ptr<int>(_lifetime)] {
        if (!alive.expired() && generation == _saveTimerGeneration)
            _flush(false);
    });
}

bool CreatorNativeDocumentSession::_flush(bool allowComposing, std::optional<Transition> transition)
{
    _cancelSaveTimer();
    if (isDisposed())
        return false;
    if (_retired)
        return !_pendingTableDrafts->isNotEmpty();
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
            _dirty = true;
            _errorMessage = sessionErrorText(error);
            _isSaving = false;
            _notify();
        }
        _draining = false;
        _drainAllowsComposing = false;
        _drainTransition.reset();
        if (_dirty || _hasConflict)
            return false;
        if (transition && !_canCheckpointTransition(transition->generation, transition->inputEpoch, false))
            return false;
    }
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
    while (_dirty && !isDisposed() && !_hasConflict) {
        if (_drainTransition ? !_drainMayContinue() : _pausedForRecovery)
            return false;
        if (_retired)
            return false;
        if (!_drainAllowsComposing && _document->compositionIsActive())
            return false;
        const QList<CreatorIdeaDocumentBlock> blocks = _document->exportBlocks();
        if (_serializeContent(blocks, true) == _baselineContent) {
            // The edits were undone: nothing to store.
            _dirty = false;
            _errorMessage.reset();
            _notify();
            break;
        }
        if (!_saveOnce(blocks))
            return false;
    }
    return !_dirty;
}

bool CreatorNativeDocumentSession::_saveOnce(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    const EditorRowList rows = _document->rows();
    const QList<CreatorIdeaTask> expected = _persistedTasks;
    const QString signatureBefore = _baselineSignature;
    _dirty = false;
    _isSaving = true;
    _errorMessage.reset();
    _notify();
    try {
        const QList<CreatorIdeaTask> result = _save(blocks, expected);
        if (isDisposed()) {
            _isSaving = false;
            return false;
        }
        QSet<qint64> liveIds;
        for (const CreatorIdeaTask &task : result)
            if (task.id())
                liveIds.insert(*task.id());
        if (result.size() != rows.size() || liveIds.size() != result.size())
            throw StateError(u"Kayıt yanıtının madde kimlikleri doğrulanamadı."_s);
        QHash<int, qint64> idsByLocalKey;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].id() != result[i].id())
                idsByLocalKey.insert(rows[i].localKey(), *result[i].id());
        const bool rowsDeleted = std::ranges::any_of(
            expected, [&](const CreatorIdeaTask &task) { return task.id() && !liveIds.contains(*task.id()); });
        if (!idsByLocalKey.isEmpty() || rowsDeleted) {
            ApplyingPersistence applying(_applyingPersistence);
            _document->acknowledgePersistence(idsByLocalKey, liveIds);
            _observedRevision = _document->revision();
        }
        _persistedTasks = result;
        _recoveryIdentities.remember(result);
        _baselineSignature = creatorDocumentSnapshot(result);
        if (idsByLocalKey.isEmpty() && expected.size() == result.size())
            _setBaselineContent(blocks);
        else
            _setBaselineContent(EditorDocumentController::fromTasks(result)->exportBlocks());
        _isSaving = false;
        const std::optional<QList<CreatorIdeaTask>> deferred = std::exchange(_deferredIncoming, std::nullopt);
        const std::optional<QString> deferredSignature = std::exchange(_deferredIncomingSignature, std::nullopt);
        if (deferred && deferredSignature != signatureBefore && deferredSignature != _baselineSignature)
            receiveTasks(*deferred);
        _notify();
        return true;
    } catch (const std::exception &error) {
        _isSaving = false;
        if (isDisposed())
            return false;
        // No retry of its own: the next edit arms the timer again, and a flush tries again.
        _dirty = true;
        _errorMessage = sessionErrorText(error);
        _receiveDeferredAgain();
        _notify();
        return false;
    }
}

void CreatorNativeDocumentSession::receiveTasks(const QList<CreatorIdeaTask> &tasks)
{
    if (isDisposed() || _retired)
        return;
    QString signature = creatorDocumentSnapshot(tasks);
    if (signature == _baselineSignature)
        return;
    _deferredIncoming = tasks;
    _deferredIncomingSignature = std::move(signature);
    if (_isSaving || _pausedForRecovery)
        return;
    if (!_dirty && !_pendingTableDrafts->isNotEmpty() && !_document->compositionIsActive()) {
        _loadIncoming();
        return;
    }
    _hasConflict = true;
    _errorMessage = u"Belge başka bir yerde değişti. Yazdıklarınız korunuyor."_s;
    _cancelSaveTimer();
    _notify();
}

void CreatorNativeDocumentSession::_receiveDeferredAgain()
{
    _deferredIncomingSignature.reset();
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
    _observedRevision = _document->revision();
    _persistedTasks = *_deferredIncoming;
    _recoveryIdentities.remember(_persistedTasks);
    _baselineSignature = *_deferredIncomingSignature;
    _setBaselineContent(_document->exportBlocks());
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
    if (_isSaving || _pausedForRecovery || _retired || isDisposed() || !_deferredIncoming)
        return;
    _loadIncoming();
}

bool CreatorNativeDocumentSession::_hasDifferentDeferredIncoming() const
{
    return _deferredIncomingSignature && *_deferredIncomingSignature != _baselineSignature;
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
    const int generation = ++_recoveryPauseGeneration;
    _quiescentPauseGeneration.reset();
    _pausedForRecovery = true;
    _cancelSaveTimer();
    // A save runs only inside a call, so outside one the session is quiet at once.
    if (!isDisposed() && !_draining)
        _quiescentPauseGeneration = generation;
}

bool CreatorNativeDocumentSession::_draftsAreAccepted() const
{
    return !_pendingTableDrafts->hasUnacceptedChangesFor(_document.get());
}

bool CreatorNativeDocumentSession::_canCheckpointTransition(int generation, int inputEpoch, bool requireNoDrain) const
{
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
    const QString shown = _serializeContent(_document->exportBlocks(), false);
    const bool flushed = _flush(true, transition);
    return flushed && _canCheckpointTransition(transition.generation, transition.inputEpoch, true) && !_dirty
           && !_isSaving && _document->value() == value && _serializeContent(_document->exportBlocks(), false) == shown
           && _baselineContentWithoutIds == shown;
}

bool CreatorNativeDocumentSession::hasUncheckpointedChanges() const
{
    return _dirty || !_draftsAreAccepted();
}

void CreatorNativeDocumentSession::resumeAfterRecovery()
{
    if (isDisposed() || _retired)
        return;
    ++_recoveryPauseGeneration;
    _quiescentPauseGeneration.reset();
    _pausedForRecovery = false;
    _receiveDeferredAgain();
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
    DocumentEditingSession::dispose();
    _cancelSaveTimer();
    _pendingTableDrafts->removeListener(_draftListener);
    _document->removeListener(_documentListener);
    _pendingTableDrafts->dispose();
    _document->dispose();
    _recoveryIdentities.clear();
}

} // namespace orvel
