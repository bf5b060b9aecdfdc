#include "features/creator/workspace/creator_document_workspace.h"

#include "core/errors/errors.h"
#include "core/utils/worker_pool.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_workspace_sessions.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "features/shared/recovery/creator_recovery_availability.h"
#include "services/recovery/document_recovery_journal.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool sessionHoldsWork(CreatorNativeDocumentSession &session)
{
    return session.hasUnsavedChanges() || session.isSaving() || session.pendingTableDrafts().isNotEmpty();
}

// A column as stored: pure work over values, so the opening may make it off the window's thread.
CreatorRecoveryColumn storedRecoveryColumn(QString columnId, const QList<CreatorIdeaTask> &tasks, double weight)
{
    if (tasks.isEmpty())
        return CreatorRecoveryColumn(std::move(columnId), {}, {}, weight);
    const std::unique_ptr<EditorDocumentController> controller = EditorDocumentController::fromTasks(tasks);
    return CreatorRecoveryColumn(std::move(columnId), tasks, controller->rows(), weight);
}

int otherRecoverableDrafts(CreatorRecoveryStorePort &store, qint64 ideaId, const QString &sessionId)
{
    int others = 0;
    for (const DocumentDraftSummary &draft : store.recoverableDrafts(ideaId))
        others += draft.sessionId != sessionId ? 1 : 0;
    return others;
}

} // namespace

struct CreatorDocumentWorkspace::StoredRecoveryColumns {
    QList<QString> columnIds{};
    QList<QList<CreatorIdeaTask>> columns{};
    QList<double> weights{};
    qint64 ideaId = 0;
    QString title;

    // Pure work over values, so it may run off the window's thread.
    DocumentRevisionSnapshot capture() const
    {
        QList<CreatorRecoveryColumn> recovery;
        for (qsizetype index = 0; index < columns.size(); ++index)
            recovery << storedRecoveryColumn(columnIds[index], columns[index], weights[index]);
        return captureCreatorRecoverySnapshot(recovery, ideaId, title);
    }
    // The column lists are shared values that a save replaces: the same lists are the same
    // columns, told without reading a block.
    bool sameAs(const StoredRecoveryColumns &other) const
    {
        if (ideaId != other.ideaId || title != other.title || columnIds != other.columnIds
            || weights != other.weights || columns.size() != other.columns.size())
            return false;
        for (qsizetype index = 0; index < columns.size(); ++index)
            if (!columns[index].isSharedWith(other.columns[index]))
                return false;
        return true;
    }
};

// What a successful acknowledgement run covered, for the journal bound now.
struct CreatorDocumentWorkspace::AcknowledgedRun {
    qint64 stagedSequence = 0;
    StoredRecoveryColumns stored;
    DocumentRevisionSnapshot saved;
    bool checkpointed = false;
};

// What binding the recovery session needs, copied from the workspace so it can run on a worker.
struct CreatorDocumentWorkspace::RecoveryBinding {
    std::shared_ptr<CreatorRecoveryStorePort> store;
    StoredRecoveryColumns stored;
    std::optional<QString> wire{};
    QList<CreatorIdeaTask> tasks;
    qint64 generation = 0;
    CreatorContentIdea idea;

    // The opening snapshot of the stored columns, the draft session bound over it (a failure
    // throws) and the opening's checkpoint revision (a failure is told in `failure`).
    RecoveryBound bind() const
    {
        const DocumentRevisionSnapshot opening = stored.capture();
        RecoveryBound bound{.session = store->bindCreatorEditor(opening, wire, tasks, generation, idea)};
        try {
            store->checkpoint(*bound.session, opening);
        } catch (const std::exception &) {
            bound.failure = std::current_exception();
        }
        return bound;
    }
};

bool CreatorDocumentWorkspace::_hasRecovery() const
{
    return _parameters.recoveryPorts && _parameters.recoveryPorts->store;
}

QString CreatorDocumentWorkspace::_namespaceFor(int index) const
{
    return u"pane-"_s + QString::number(_paneNamespace) + u"-"_s + QString::number(index);
}

QString CreatorDocumentWorkspace::_snapshotTitle() const
{
    return _restoredIdea ? _restoredIdea->title() : _parameters.title;
}

CreatorRecoveryColumn CreatorDocumentWorkspace::_savedRecoveryColumn(int index) const
{
    const double weight = index < _columnWeights.size() ? _columnWeights[index] : 1.0;
    return storedRecoveryColumn(_namespaceFor(index), _sessions->document().columns(index), weight);
}

CreatorRecoveryColumn CreatorDocumentWorkspace::_recoveryColumnForSession(int index,
                                                                          CreatorNativeDocumentSession &session) const
{
    QList<CreatorIdeaTask> tasks = session.recoveryPersistedTasks();
    const bool holdsRows = session.hasUnsavedChanges() || session.isSaving() || !tasks.isEmpty();
    EditorRowList rows = holdsRows ? session.recoveryRows() : EditorRowList{};
    const double weight = index < _columnWeights.size() ? _columnWeights[index] : 1.0;
    return CreatorRecoveryColumn(_namespaceFor(index), std::move(tasks), std::move(rows), weight);
}

CreatorDocumentWorkspace::StoredRecoveryColumns CreatorDocumentWorkspace::_storedRecoveryColumns() const
{
    StoredRecoveryColumns stored{.ideaId = _parameters.ideaId, .title = _snapshotTitle()};
    const CreatorColumnDocument &document = _sessions->document();
    for (int index = 0; index < document.count(); ++index) {
        stored.columnIds << _namespaceFor(index);
        stored.columns << document.columns(index);
        stored.weights << (index < _columnWeights.size() ? _columnWeights[index] : 1.0);
    }
    return stored;
}

DocumentRevisionSnapshot CreatorDocumentWorkspace::_recoverySnapshot() const
{
    QList<CreatorRecoveryColumn> columns;
    for (int index = 0; index < _sessions->document().count(); ++index) {
        const double weight = index < _columnWeights.size() ? _columnWeights[index] : 1.0;
        std::optional<CreatorRecoveryColumn> column;
        if (CreatorNativeDocumentSession *session = _sessions->peek(index))
            column = _recoveryColumnForSession(index, *session);
        else if (const auto reported = _recoveryColumns.find(index); reported != _recoveryColumns.end())
            column = reported->second;
        if (!column)
            column = _savedRecoveryColumn(index);
        columns << CreatorRecoveryColumn(column->columnId(), column->tasks(), column->rows(), weight);
    }
    return captureCreatorRecoverySnapshot(columns, _parameters.ideaId, _snapshotTitle());
}

DocumentRevisionSnapshot CreatorDocumentWorkspace::_storedRecoverySnapshot() const
{
    return _storedRecoveryColumns().capture();
}

void CreatorDocumentWorkspace::_startRecovery(bool offThread)
{
    if (_frozen || !_hasRecovery() || _recoveryStarting || _recoveryJournal || !_sessions)
        return;
    _recoveryStarting = true;
    const CreatorWorkspaceSessions *sessions = _sessions.get();
    const std::optional<CreatorContentIdea> idea = _restoredIdea ? _restoredIdea : _parameters.idea;
    if (!_recoveryGeneration || !idea) {
        _recoveryStarted(sessions, {});
        return;
    }
    auto binding = std::make_shared<RecoveryBinding>(RecoveryBinding{
        .store = _parameters.recoveryPorts->store,
        .stored = _storedRecoveryColumns(),
        .tasks = _sessions->document().tasks(),
        .generation = *_recoveryGeneration,
        .idea = *idea,
    });
    if (_storedLayout && _storedLayout->is_object() && _storedLayout->contains("_wire")
        && (*_storedLayout)["_wire"].is_string())
        binding->wire = QString::fromStdString((*_storedLayout)["_wire"].get<std::string>());
    if (!offThread) {
        RecoveryBound bound;
        try {
            bound = binding->bind();
        } catch (const std::exception &) {
            bound.failure = std::current_exception();
        }
        _recoveryStarted(sessions, std::move(bound));
        return;
    }
    // The snapshot of a long document and its two writes would hold the window for frames.
    auto bound = std::make_shared<RecoveryBound>();
    _workers->run([binding, bound] { *bound = binding->bind(); },
                  [this, sessions, bound](std::exception_ptr failure) {
                      if (failure)
                          bound->failure = failure;
                      _recoveryStarted(sessions, std::move(*bound));
                  },
                  this);
}

void CreatorDocumentWorkspace::_recoveryStarted(const CreatorWorkspaceSessions *sessions, RecoveryBound bound)
{
    const QString failed = u"Kurtarma geçmişi hazırlanamadı. Belge kaydı ayrı çalışır; yeniden deneyin veya editörü "
                           "yeniden açın."_s;
    _recoveryStarting = false;
    if (_sessions.get() != sessions) {
        // The columns were rebuilt meanwhile: recovery binds to what they show now.
        _startRecovery();
        return;
    }
    if (!bound.session || _frozen) {
        _recoveryMessage = failed;
        _recoveryStatusChanged();
        return;
    }
    _draftSession = *bound.session;
    _recoveryJournal = std::make_unique<DocumentRecoveryJournal>(*bound.session, *_parameters.recoveryPorts->store,
                                                                DocumentRecoveryJournalHooks{.worker = _onWorkers()});
    const std::weak_ptr<int> alive = _alive;
    _journalListener = _recoveryJournal->addListener([this, alive] {
        if (!alive.expired())
            _recoveryStatusChanged();
    });
    // What was staged before the journal existed is written by it now, and acknowledged once saved.
    const bool staged = _pendingRecoverySnapshot || _pendingRecoverySnapshotBuilder;
    if (_pendingRecoverySnapshot)
        _recoveryJournal->stage(*_pendingRecoverySnapshot);
    else if (_pendingRecoverySnapshotBuilder)
        _recoveryJournal->stageBuilder(_pendingRecoverySnapshotBuilder);
    try {
        if (bound.failure)
            std::rethrow_exception(bound.failure);
        _refreshRecoveryCount();
        _recoveryMessage.reset();
        _checkpointTimer->start();
        if (staged)
            _queueRecoveryAcknowledgement();
    } catch (const std::exception &) {
        _recoveryMessage = failed;
    }
    _recoveryStatusChanged();
}

bool CreatorDocumentWorkspace::_keepTextBeforeReload()
{
    if (!_hasRecovery())
        return true;
    // The reload makes the stored state the draft right after, so the draft cannot be what
    // keeps the dropped text: a revision of the history does.
    try {
        if (_frozen || !_recoveryJournal || !_sessions)
            throw StateError(u"Recovery journal unavailable."_s);
        _parameters.recoveryPorts->store->checkpoint(_recoveryJournal->session(), _recoverySnapshot());
        return true;
    } catch (const std::exception &) {
        _recoveryMessage = u"Yerel metin kurtarma geçmişine alınamadı; güncel belge yüklenmedi. Yeniden deneyin."_s;
        _recoveryStatusChanged();
        return false;
    }
}

void CreatorDocumentWorkspace::_paneRecoveryChanged(int index, CreatorNativeDocumentSession &session)
{
    if (!_hasRecovery() || !_sessions || _sessions->peek(index) != &session)
        return;
    try {
        CreatorRecoveryColumn column = _recoveryColumnForSession(index, session);
        const auto reported = _recoveryColumns.find(index);
        // A session also speaks of its caret and its save state: only new content makes an
        // open preview stale. Rows and tasks are shared values, so the unchanged ones are told
        // by their storage; without a preview a keystroke compares nothing across the column.
        if (_recoveryPreviewValid
            && (reported == _recoveryColumns.end() || !(reported->second.rows() == column.rows())
                || !reported->second.tasks().isSharedWith(column.tasks())))
            _invalidateRecoveryPreview();
        _recoveryColumns.insert_or_assign(index, std::move(column));
        if (sessionHoldsWork(session))
            _dirtyRecoveryColumns.insert(index);
        else
            _dirtyRecoveryColumns.erase(index);
        if (_dirtyRecoveryColumns.empty()) {
            _queueRecoveryAcknowledgement();
            return;
        }
        _stagePendingRecoverySnapshotBuilder();
        // A refused table edit exists nowhere else: it is written at once.
        bool tableDrafts = false;
        for (CreatorNativeDocumentSession *opened : _sessions->opened())
            tableDrafts = tableDrafts || opened->pendingTableDrafts().isNotEmpty();
        if (tableDrafts && _recoveryJournal)
            _recoveryJournal->flush();
    } catch (const std::exception &) {
        _recoveryMessage = u"Kurtarma kopyası hazırlanamadı. Belgeniz açık; yeniden deneyin."_s;
        _recoveryStatusChanged();
    }
}

const CreatorRecoveryColumn &CreatorDocumentWorkspace::_reportedRecoveryColumn(int index)
{
    auto reported = _recoveryColumns.find(index);
    // An open column that has not spoken yet shows its stored state already: taking it from its
    // session spares the first keystroke a layout of every other column from its blocks.
    if (reported == _recoveryColumns.end()) {
        CreatorNativeDocumentSession *session = _sessions->peek(index);
        CreatorRecoveryColumn column =
            session ? _recoveryColumnForSession(index, *session) : _savedRecoveryColumn(index);
        reported = _recoveryColumns.emplace(index, std::move(column)).first;
    }
    return reported->second;
}

void CreatorDocumentWorkspace::_warmRecoveryColumn(int index)
{
    // Only an open column is taken ahead: a closed one would be laid out from its blocks, longer
    // than a slice between frames may take.
    if (!_hasRecovery() || !_sessions || !_sessions->peek(index))
        return;
    try {
        _reportedRecoveryColumn(index);
    } catch (const std::exception &) {
        // The keystroke that needs the column tries again and says what went wrong.
    }
}

void CreatorDocumentWorkspace::_startColumnWarmup()
{
    if (!_hasRecovery() || !_sessions)
        return;
    const CreatorWorkspaceSessions *sessions = _sessions.get();
    _columnWarmup.start(
        _sessions->document().count(),
        [this, sessions, alive = std::weak_ptr<int>(_alive), generation = _generation] {
            return !alive.expired() && _sessions.get() == sessions && _generation == generation && !_frozen;
        },
        [this](int index) { _warmRecoveryColumn(index); });
}

void CreatorDocumentWorkspace::_stagePendingRecoverySnapshotBuilder()
{
    // Every column is taken below: what the warm-up had left is done here.
    _columnWarmup.cancel();
    const QList<double> weights = _columnWeights;
    QList<CreatorRecoveryColumn> columns;
    for (int index = 0; index < _sessions->document().count(); ++index) {
        const CreatorRecoveryColumn &reported = _reportedRecoveryColumn(index);
        const double weight = index < weights.size() ? weights[index] : 1.0;
        columns << CreatorRecoveryColumn(reported.columnId(), reported.tasks(), reported.rows(), weight);
    }
    // Keystrokes only copy the columns: the snapshot is built once, when the journal writes.
    const QString title = _snapshotTitle();
    const qint64 ideaId = _parameters.ideaId;
    _pendingRecoverySnapshot.reset();
    _pendingRecoverySnapshotBuilder = [columns = std::move(columns), ideaId, title] {
        return captureCreatorRecoverySnapshot(columns, ideaId, title);
    };
    if (_recoveryJournal)
        _recoveryJournal->stageBuilder(_pendingRecoverySnapshotBuilder);
}

void CreatorDocumentWorkspace::_stagePendingRecoverySnapshot(const DocumentRevisionSnapshot &snapshot)
{
    _pendingRecoverySnapshot = snapshot;
    _pendingRecoverySnapshotBuilder = nullptr;
    if (_recoveryJournal)
        _recoveryJournal->stage(snapshot);
}

void CreatorDocumentWorkspace::_stageRecoveryLayout()
{
    if (!_hasRecovery() || !_sessions)
        return;
    _invalidateRecoveryPreview();
    try {
        _stagePendingRecoverySnapshot(_recoverySnapshot());
    } catch (const std::exception &) {
        _recoveryMessage = u"Sütun düzeninin kurtarma kopyası hazırlanamadı. Yeniden deneyin."_s;
        _recoveryStatusChanged();
    }
}

namespace {

bool journalBehind(const DocumentRecoveryJournal &journal)
{
    return journal.writtenSequence() < journal.stagedSequence()
           || journal.acknowledgedSequence() < journal.stagedSequence();
}

} // namespace

bool CreatorDocumentWorkspace::_acknowledgementHeld() const
{
    return _frozen || _applyingRecovery || _layoutStale || !_sessions || _sessions->hasPendingLayoutWrite()
           || !_dirtyRecoveryColumns.empty();
}

bool CreatorDocumentWorkspace::_acknowledgedCovers(const StoredRecoveryColumns &stored) const
{
    return _acknowledged && _acknowledged->stagedSequence == _recoveryJournal->stagedSequence()
           && !journalBehind(*_recoveryJournal) && _acknowledged->stored.sameAs(stored);
}

bool CreatorDocumentWorkspace::_queueRecoveryAcknowledgementResult(bool checkpoint)
{
    if (!_recoveryJournal)
        return true;
    if (_acknowledging || _acknowledgementHeld())
        return false;
    DocumentRecoveryJournal *journal = _recoveryJournal.get();
    const auto current = [&] { return journal == _recoveryJournal.get() && !_frozen; };
    // The journal's flush waits for a run in flight and takes its answer in.
    const auto awaitRun = [&] {
        while (journal == _recoveryJournal.get() && journal->acknowledgementPending())
            journal->flush();
    };
    // The autosave's run, waited for: first the one in flight, then this one, and when this one
    // made the stored state the draft over a dropped text, the one that marks it.
    _acknowledging = true;
    awaitRun();
    bool succeeded = false;
    do {
        const auto answered = std::make_shared<bool>(false);
        if (!current() || !_startRecoveryAcknowledgement(checkpoint, answered))
            break;
        awaitRun();
        succeeded = *answered;
    } while (!succeeded && _acknowledgementRestaged && current());
    _acknowledging = false;
    _queueWaitingRecoveryAcknowledgement();
    return succeeded && current() && !journalBehind(*journal);
}

void CreatorDocumentWorkspace::_queueRecoveryAcknowledgement(bool checkpoint)
{
    // Asked from inside a save or a layout write: the run comes right after it.
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive, checkpoint] {
        if (!alive.expired())
            _startRecoveryAcknowledgement(checkpoint);
    });
}

void CreatorDocumentWorkspace::_queueWaitingRecoveryAcknowledgement()
{
    if (const std::optional<bool> waiting = std::exchange(_acknowledgementWaiting, std::nullopt))
        _queueRecoveryAcknowledgement(*waiting);
}

bool CreatorDocumentWorkspace::_startRecoveryAcknowledgement(bool checkpoint, std::shared_ptr<bool> answered)
{
    if (!_recoveryJournal || !_draftSession)
        return false;
    if (_recoveryJournal->acknowledgementPending()) {
        // Runs follow one another: this one starts when the worker answered.
        _acknowledgementWaiting = _acknowledgementWaiting.value_or(false) || checkpoint;
        return false;
    }
    const bool restaged = std::exchange(_acknowledgementRestaged, false);
    if (_acknowledgementHeld())
        return false;
    // The window copies the column lists only; the snapshot, its compare, the mark, the
    // checkpoint and the recount run on the worker.
    const StoredRecoveryColumns stored = _storedRecoveryColumns();
    const bool covered = _acknowledgedCovers(stored);
    // Asked by a save that a flush already acknowledged: nothing is left to do. A flush still
    // asks, for the recount it answers with.
    if (covered && (_acknowledged->checkpointed || !checkpoint) && !answered)
        return false;
    // What the last run covered is neither built nor checkpointed again.
    const bool checkpointed = covered && _acknowledged->checkpointed;
    const std::optional<DocumentRevisionSnapshot> built = covered ? std::optional(_acknowledged->saved) : std::nullopt;
    auto recoverable = std::make_shared<int>(0);
    RecoveryAcknowledgementRun run{
        .saved = [stored, built] { return built ? *built : stored.capture(); },
        .afterMarked =
            [store = _parameters.recoveryPorts->store, session = _recoveryJournal->session(),
             ideaId = _parameters.ideaId, sessionId = _draftSession->sessionId(),
             checkpoint = checkpoint && !checkpointed,
             recoverable](const DocumentRevisionSnapshot &saved) {
                if (checkpoint)
                    store->checkpoint(session, saved);
                *recoverable = otherRecoverableDrafts(*store, ideaId, sessionId);
            },
        .answer =
            [this, alive = std::weak_ptr<int>(_alive), generation = _acknowledgementGeneration, stored,
             checkpoint = checkpoint || checkpointed, restaged, recoverable,
             answered](const RecoveryAcknowledgementAnswer &answer) {
                if (alive.expired() || generation != _acknowledgementGeneration)
                    return;
                const bool acknowledged = _recoveryAcknowledged(stored, checkpoint, restaged, *recoverable, answer);
                if (answered)
                    *answered = acknowledged;
            },
    };
    try {
        _recoveryJournal->acknowledgeOnWorker(std::move(run));
    } catch (const std::exception &) {
        _recoveryMessage = u"Belge kaydedildi; kurtarma geçmişi güncellenemedi. Yeniden deneyin."_s;
        _recoveryStatusChanged();
        return false;
    }
    return true;
}

bool CreatorDocumentWorkspace::_recoveryAcknowledged(const StoredRecoveryColumns &stored, bool checkpoint,
                                                     bool restaged, int recoverableDrafts,
                                                     const RecoveryAcknowledgementAnswer &answer)
{
    using Outcome = RecoveryAcknowledgementAnswer::Outcome;
    bool acknowledged = false;
    if (!_frozen) {
        if (answer.outcome == Outcome::savedFailed) {
            _recoveryMessage = u"Kurtarma kimlikleri doğrulanamadı. Editörü yeniden açın."_s;
        } else if (answer.outcome == Outcome::refused && !restaged && !_applyingRecovery
                   && _dirtyRecoveryColumns.empty()
                   && _recoveryJournal->writtenSequence() == _recoveryJournal->stagedSequence()) {
            // Every column holds its stored state while the last draft holds another text: the
            // one the user dropped for the stored state ("Güncel belgeyi yükle"). The stored
            // state becomes the draft, which the next run writes and marks as the saved one; a
            // flush waiting for this run asks that one itself.
            _stagePendingRecoverySnapshot(*answer.saved);
            _acknowledgementRestaged = true;
            if (!_acknowledging)
                _acknowledgementWaiting = _acknowledgementWaiting.value_or(false) || checkpoint;
        } else if (answer.outcome != Outcome::acknowledged || journalBehind(*_recoveryJournal)) {
            // Also a draft staged while the run went on: it is not covered by this save.
            _recoveryMessage = u"Belge kaydedildi; kurtarma geçmişi güncellenemedi. Yeniden deneyin."_s;
        } else {
            _recoverableDraftCount = recoverableDrafts;
            _recoveryMessage.reset();
            _acknowledged = std::make_shared<const AcknowledgedRun>(AcknowledgedRun{
                .stagedSequence = _recoveryJournal->stagedSequence(),
                .stored = stored,
                .saved = *answer.saved,
                .checkpointed = checkpoint,
            });
            acknowledged = true;
        }
        _recoveryStatusChanged();
    }
    // A flush waiting for this run starts what waits once it is done.
    if (!_acknowledging)
        _queueWaitingRecoveryAcknowledgement();
    return acknowledged;
}

void CreatorDocumentWorkspace::_refreshRecoveryCount()
{
    if (!_draftSession)
        return;
    _recoverableDraftCount =
        otherRecoverableDrafts(*_parameters.recoveryPorts->store, _parameters.ideaId, _draftSession->sessionId());
}

void CreatorDocumentWorkspace::_recoveryStatusChanged() { _scheduleRefresh(); }

void CreatorDocumentWorkspace::_invalidateRecoveryPreview() { _turnFalseLater(&CreatorDocumentWorkspace::_recoveryPreviewValid); }

void CreatorDocumentWorkspace::_turnFalseLater(
    std::shared_ptr<CreatorRecoveryAvailability> CreatorDocumentWorkspace::*notifier)
{
    if (!(this->*notifier))
        return;
    // After the current work, and only while the dialog it belongs to is still the open one.
    const std::weak_ptr<CreatorRecoveryAvailability> scheduled = this->*notifier;
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive, scheduled, notifier] {
        const auto current = scheduled.lock();
        if (!alive.expired() && current && current == this->*notifier)
            current->set(false);
    });
}

void CreatorDocumentWorkspace::retryRecovery()
{
    if (_frozen)
        return;
    if (!_recoveryJournal) {
        _startRecovery();
        return;
    }
    if (_recoveryJournal->flush()) {
        _queueRecoveryAcknowledgementResult(true);
    } else {
        _recoveryMessage = u"Kurtarma kopyası kaydedilemedi. Yeniden deneyin; belgeyi kapatmayın."_s;
        _recoveryStatusChanged();
    }
}

void CreatorDocumentWorkspace::_dropRecoveryJournal()
{
    if (_checkpointTimer)
        _checkpointTimer->stop();
    if (!_recoveryJournal)
        return;
    // A run in flight ends inside the dispose below, stored once; its answer is for a journal gone.
    ++_acknowledgementGeneration;
    _acknowledgementWaiting.reset();
    _acknowledgementRestaged = false;
    _acknowledged.reset();
    _recoveryJournal->removeListener(_journalListener);
    // Its last write lands before the journal goes, so a journal bound next finds it stored.
    _recoveryJournal->dispose();
    _recoveryJournal.reset();
}

void CreatorDocumentWorkspace::_refreshCanonicalAfterRecovery()
{
    if (!_draftSession || !_hasRecovery() || !_parameters.recoveryPorts->documentRecovery || !_sessions)
        return;
    // The blocks and the layout of one change elsewhere arrive one after the other: the stored
    // document is read once after them, and only by the newest refresh.
    const int refresh = ++_canonicalRefreshGeneration;
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive, refresh] {
        if (alive.expired() || refresh != _canonicalRefreshGeneration || !_draftSession || !_sessions)
            return;
        const CreatorWorkspaceSessions *sessions = _sessions.get();
        const int generation = _generation;
        try {
            const CreatorDocumentRecoveryTarget target =
                _parameters.recoveryPorts->documentRecovery->readTarget(*_draftSession);
            if (_applyingRecovery || refresh != _canonicalRefreshGeneration || _sessions.get() != sessions
                || _generation != generation)
                return;
            _parameters.tasks = target.tasks;
            _sessions->document().receiveTasks(target.tasks);
            if (const std::optional<CreatorContentIdea> idea = _restoredIdea ? _restoredIdea : _parameters.idea)
                _restoredIdea = idea->copyWith(
                    {.title = target.snapshot.title(),
                     .markdownBody = target.snapshot.legacyMarkdownBody().value_or(QString())});
            _invalidateOverview();
            _receiveLayout(target.layout, false, true);
        } catch (const std::exception &) {
            if (refresh != _canonicalRefreshGeneration)
                return;
            _recoveryMessage = u"Güncel belge doğrulanamadı. Taslağınız korunuyor; editörü yeniden açın."_s;
        }
        _recoveryStatusChanged();
    });
}

void CreatorDocumentWorkspace::_scheduleProgress()
{
    if (_progressScheduled || !_parameters.onProgress)
        return;
    _progressScheduled = true;
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        _progressScheduled = false;
        if (!_sessions)
            return;
        const CreatorColumnDocument &document = _sessions->document();
        CreatorTaskProgress stored = CreatorTaskProgress::from(document.tasks());
        qint64 completed = stored.completedCount;
        qint64 total = stored.todoCount;
        // An open column counts what it shows: ticks not saved yet count already.
        for (const auto &[index, session] : _sessions->openedEntries()) {
            if (index >= document.count())
                continue;
            const QList<CreatorIdeaTask> &columnTasks = document.columns(index);
            const CreatorTaskProgress column = CreatorTaskProgress::from(columnTasks);
            qint64 liveTotal = 0;
            qint64 liveCompleted = 0;
            for (const EditorRow &row : session->document().rows()) {
                if (row.blockType() != CreatorIdeaBlockType::todo)
                    continue;
                ++liveTotal;
                liveCompleted += row.isCompleted() ? 1 : 0;
            }
            total += liveTotal - column.todoCount;
            completed += liveCompleted - column.completedCount;
        }
        CreatorTaskProgress progress;
        progress.completedCount = completed;
        progress.todoCount = total;
        progress.completed = double(completed);
        progress.total = double(total);
        _parameters.onProgress(progress);
    });
}

} // namespace orvel
