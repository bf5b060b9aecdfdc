/*
 * Shows one idea's document as side by side columns, and stores its text, column layout and
 * position. Opening reads and splits the document on workers, then installs a session pool on the
 * UI thread; a rebuild retires that pool and installs another. Late answers are told apart by
 * three marks: the alive token for a destroyed workspace, the opening number for a superseded
 * read, and the generation for a replaced pool. Operations that change columns flush the open
 * editors first, and the busy and frozen flags turn away calls that would cut into such work.
 */
#include "features/creator/workspace/creator_document_workspace.h"

#include "application/common/command_executor.h"
#include "core/errors/errors.h"
#include "core/platform/platform_editor_clipboard.h"
#include "domain/models/creator/templates/creator_template_columns.h"
#include "domain/models/creator/workspace/creator_workspace_document_rules.h"
#include "domain/repositories/creator_workspace_store.h"
#include "editor/session/creator_workspace_sessions.h"
#include "editor/session/editor_session_delay.h"
#include "features/creator/workspace/creator_workspace_transition_pause.h"
#include "features/shared/document/column_editor_flush.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/shared/recovery/creator_recovery_availability.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "providers/container/watched_value.h"
#include "services/editor_transition/editor_transition_membership.h"
#include "services/recovery/document_recovery_journal.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/platform/desktop_url_launcher.h"
#include "core/utils/indexed_jobs.h"
#include "core/utils/worker_pool.h"
#include "ui/platform/qt_app_lifecycle_source.h"
#include "ui/platform/qt_editor_clipboard.h"
#include "ui/platform/qt_save_file_dialog.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Idea 42 has its layout under "layout:42".
QString layoutKey(qint64 ideaId) { return u"layout:"_s + QString::number(ideaId); }

// A checkpoint revision of the saved state at the latest this long after the last one.
constexpr std::chrono::seconds kCheckpointInterval{300};

// Closes a session pool once the editors queued for deletion before it are gone.
class SessionsDisposal final : public QObject {
public:
    explicit SessionsDisposal(std::unique_ptr<CreatorWorkspaceSessions> sessions) : _sessions(std::move(sessions)) {}
    // A destructor must not let an exception out, so a failing close is swallowed here.
    ~SessionsDisposal() override
    {
        try {
            _sessions->close();
        } catch (...) {
            // What could not be stored stays in the sessions' recovery drafts.
        }
    }

private:
    std::unique_ptr<CreatorWorkspaceSessions> _sessions;
};

} // namespace

// The frame is built before the opening starts, because opening refreshes the screen at once.
// Every callback that may come late holds a weak copy of the alive token and checks it before
// touching the workspace.
CreatorDocumentWorkspace::CreatorDocumentWorkspace(CreatorDocumentWorkspaceParameters parameters, QWidget *parent)
    : DocumentStackPage(parent), _parameters(std::move(parameters)),
      _saveDialog(std::make_unique<QtSaveFileDialog>(this)),
      _workers(std::make_unique<WorkerPool>())
{
    const std::weak_ptr<int> alive = _alive;
    _pendingFlush = std::make_shared<const EditorFlush>([this, alive](std::function<void(bool)> done) {
        // Once the workspace is gone there is nothing left to flush, so the answer is true and
        // whoever waits for it is not held up.
        done(alive.expired() || flush());
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        _lifecycleChanged(appLifecycleStateOf(state));
    });
    _checkpointTimer = new QTimer(this);
    _checkpointTimer->setInterval(kCheckpointInterval);
    connect(_checkpointTimer, &QTimer::timeout, this, [this] {
        // A tick that falls into a busy moment is dropped, not postponed; the next one comes a
        // full interval later.
        if (!_busy)
            _queueRecoveryAcknowledgement(true);
    });
    if (_hasRecovery())
        _recoveryGeneration = _parameters.recoveryPorts->store->restoreGeneration();
    _buildFrame();
    _open();
    _followStoredDocument();
}

void CreatorDocumentWorkspace::_lifecycleChanged(AppLifecycleState state)
{
    // A paused or hidden application may not come back: the open text is stored now.
    if (state == AppLifecycleState::paused || state == AppLifecycleState::hidden)
        flush();
}

CreatorDocumentWorkspace::~CreatorDocumentWorkspace()
{
    // What only the screen still holds goes into the draft before the columns close.
    const bool handedOver = _frozen && _pause && !_pause->isRetired();
    if (_sessions && !handedOver && !_retired
        && (_sessions->hasPendingChanges() || !_dirtyRecoveryColumns.empty() || _layoutStale))
        _stageRecoveryLayout();
    _recoveryPreviewValid.reset();
    if (_sessions && !_frozen)
        _savePosition();
    _dropRecoveryJournal();
    // From here the guarded callbacks find the token expired: the layout factory hands out an
    // empty write and session jobs run inline. The layout therefore has to be staged above this
    // line, as closing the sessions no longer stores it.
    _alive.reset();
    _releaseCoordinator();
    PendingEditorSaves::instance().unregisterEditor(this);
    _columns = nullptr;
    // The editors go while the sessions they show are still whole.
    qDeleteAll(_columnsHost->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    _closeSessions();
}

// Null until an opening has succeeded, and again once the pool has been retired or closed, so
// callers must check it.
CreatorColumnDocument *CreatorDocumentWorkspace::document() const
{
    return _sessions ? &_sessions->document() : nullptr;
}

void CreatorDocumentWorkspace::_open()
{
    // The window shows the progress at once; the stored layout and position are read off its
    // thread, and a newer opening or rebuild leaves this read's answer unused.
    const int opening = ++_openingGeneration;
    _reading = true;
    _loadError.reset();
    _refresh();
    const std::shared_ptr<CreatorWorkspaceStore> store = _parameters.store;
    const qint64 ideaId = _parameters.ideaId;
    // Carries the result from the worker to the UI thread; the job works on copies of the
    // parameters and on this object, not on the workspace's members.
    const auto stored = std::make_shared<StoredOpening>();
    _workers->run(
        [store, ideaId, stored, tasks = _parameters.tasks, workers = _workers.get()] {
            // The blocks are put in document order while the layout is read.
            std::optional<QList<CreatorIdeaDocumentBlock>> blocks;
            runIndexedJobs(2, workers, 1, [&](int job) {
                if (job == 0) {
                    *stored = _readOpening(*store, ideaId);
                    return;
                }
                try {
                    blocks = CreatorColumnDocument::blocksFor(tasks);
                } catch (...) {
                    // The split into columns meets the failure again and reports it.
                }
            });
            // Needs both jobs' results. Blocks left empty by a failure are handed on as none.
            stored->document = _prepareDocument(stored->layout, tasks, std::move(blocks), *workers);
        },
        [this, opening, stored](std::exception_ptr failure) { _finishOpening(opening, std::move(*stored), failure); },
        this);
}

// The same opening done in one go on the calling thread, used by a rebuild. Raising the opening
// number makes a background read that is still running worthless: if it started as 1, the number
// is now 2 and its answer is dropped.
void CreatorDocumentWorkspace::_initialize()
{
    ++_openingGeneration;
    _reading = false;
    try {
        StoredOpening stored = _readOpening(*_parameters.store, _parameters.ideaId);
        _applyPosition(std::move(stored.position));
        _installDocument(std::move(stored.layout));
    } catch (const std::exception &) {
        _openingFailed(std::current_exception());
    }
}

CreatorDocumentWorkspace::StoredOpening CreatorDocumentWorkspace::_readOpening(CreatorWorkspaceStore &store,
                                                                              qint64 ideaId)
{
    StoredOpening stored;
    stored.layout = store.read(layoutKey(ideaId));
    stored.position = _readPositionRecord(store, ideaId);
    return stored;
}

// Runs on a worker, so a failure to split the document is not thrown but carried in the result;
// the installation rethrows it on the UI thread, where it becomes the error text.
CreatorDocumentWorkspace::PreparedDocument CreatorDocumentWorkspace::_prepareDocument(
    const std::optional<Json> &layout, const QList<CreatorIdeaTask> &tasks,
    std::optional<QList<CreatorIdeaDocumentBlock>> blocks, WorkerPool &workers)
{
    // Splitting a long document into its columns, and reading a column's blocks into its
    // controller, would hold the window: the workers do both, the columns side by side.
    PreparedDocument prepared;
    try {
        prepared.opening = CreatorColumnDocument::prepare(layout, tasks, std::move(blocks));
    } catch (...) {
        prepared.failure = std::current_exception();
        return prepared;
    }
    const CreatorColumnDocument::Opening &document = *prepared.opening;
    // Columns beyond the limit are left out here. If the limit were 4, a document of 6 columns
    // would get sessions for 0 to 3, and one of 2 columns for both.
    const int ahead = std::min(document.count(), kColumnsPreparedAhead);
    // Sized before the jobs start, so each job writes its own slot and the vector never grows
    // under them; no lock is needed.
    std::vector<std::optional<CreatorNativeDocumentSession::Opening>> sessions(static_cast<std::size_t>(ahead));
    runIndexedJobs(ahead, &workers, ahead - 1, [&](int index) {
        try {
            sessions[std::size_t(index)] = CreatorNativeDocumentSession::prepare(document.columns(index));
        } catch (...) {
            // The column's editor asks for its session again and meets the failure there.
        }
    });
    // A slot whose preparation failed is still empty and gets no entry in the map.
    for (int index = 0; index < ahead; ++index)
        if (sessions[std::size_t(index)])
            prepared.sessions.emplace(index, std::move(*sessions[std::size_t(index)]));
    return prepared;
}

// Takes the worker's answer on the UI thread. The opening number is compared before anything is
// changed, so a superseded read cannot clear the reading flag or replace the newer document.
void CreatorDocumentWorkspace::_finishOpening(int opening, StoredOpening stored, const std::exception_ptr &failure)
{
    if (opening != _openingGeneration)
        return;
    _reading = false;
    if (failure) {
        _openingFailed(failure);
        return;
    }
    _applyPosition(std::move(stored.position));
    _installDocument(std::move(stored.layout), true, std::move(stored.document));
}

void CreatorDocumentWorkspace::_openingFailed(const std::exception_ptr &failure)
{
    _loadError = u"Belge açılamadı: "_s + errorTextForm(failure);
    _paneKeys.clear();
    _refresh();
}

// Replaces the session pool with one built over the given layout. The document comes from the
// prepared opening when there is one, else it is split here from the stored layout and the tasks.
// A standard exception on the way becomes the load error; the screen is refreshed in both cases.
void CreatorDocumentWorkspace::_installDocument(std::optional<Json> stored, bool stepwise, PreparedDocument prepared)
{
    // Raised before anything can fail, so callbacks of the previous pool are ignored from now on,
    // even if the new document cannot be built.
    ++_generation;
    _loadError.reset();
    _unbuiltColumns.clear();
    _preparingSessions.clear();
    _preparedSessions = std::move(prepared.sessions);
    _buildsStepwise = stepwise;
    try {
        if (prepared.failure)
            std::rethrow_exception(prepared.failure);
        auto document = prepared.opening
                            ? std::make_unique<CreatorColumnDocument>(std::move(*prepared.opening),
                                                                      _parameters.saveDocument,
                                                                      _parameters.documentStored)
                            : std::make_unique<CreatorColumnDocument>(stored, _parameters.saveDocument,
                                                                      _parameters.tasks, _parameters.documentStored);
        const std::weak_ptr<int> alive = _alive;
        const int generation = _generation;
        auto sessions = std::make_unique<CreatorWorkspaceSessions>(
            [this, alive, generation]() -> CreatorLayoutStore {
                // A column is being stored: its layout follows on the same worker, and a refusal
                // reaches the pool once the UI thread took the outcome in.
                if (alive.expired() || generation != _generation)
                    return [](const Json &) { return std::function<void()>(); };
                // A layout write has three stages. This call, on the UI thread, captures the
                // weights and the expected record; the returned function writes on the worker; the
                // function that one returns takes the outcome in on the UI thread.
                return [write = _beginLayoutWrite(), this, alive](const Json &layout) {
                    return [answer = write(layout), this, alive] {
                        answer();
                        // The answer has just updated the stale flag. Throwing is how the pool
                        // learns that the layout was refused, since the write itself keeps its
                        // exception.
                        if (!alive.expired() && _layoutStale)
                            throw StateError(_layoutMessage.value_or(QString()));
                    };
                };
            },
            std::move(document), [this, alive, generation](int index, CreatorNativeDocumentSession &session) {
                if (alive.expired() || generation != _generation)
                    return;
                // The pool may speak before it is assigned to the member, or about a session that
                // no longer stands at this index; neither may change the column's save message.
                if (_sessions && _sessions->peek(index) == &session)
                    _noteColumnSaveState(index, session);
                _paneRecoveryChanged(index, session);
                _scheduleProgress();
                _scheduleRefresh();
            },
            editorEventLoopDelay, systemClock, _onWorkers());
        // Set once the pool has been built, so a throw above leaves the former record, weights and
        // sessions in place.
        _storedLayout = std::move(stored);
        _columnWeights = creatorLayoutColumnWeights(_storedLayout, sessions->document().count());
        _sessions = std::move(sessions);
        // The column active before a rebuild may no longer exist: index 3 in a document that now
        // has 2 columns becomes 1.
        _activeColumn = std::clamp(_activeColumn, 0, _sessions->document().count() - 1);
        _layoutStale = false;
        _layoutMessage.reset();
        ++_paneNamespace;
        _columnSaveErrors.clear();
        _recoveryColumns.clear();
        _dirtyRecoveryColumns.clear();
    } catch (const std::exception &error) {
        _loadError = u"Belge açılamadı: "_s + errorTextForm(std::current_exception());
    }
    _paneKeys.clear();
    ++_revealRequest;
    _invalidateRecoveryPreview();
    _scheduleProgress();
    _refresh();
    // A stepwise build starts recovery after its last column, off the window's thread.
    if (_unbuiltColumns.empty()) {
        _startRecovery(stepwise);
        _startColumnWarmup();
    }
    // Holds for one turn of the event loop after a stepwise installation that left no column
    // unbuilt.
    _awaitingColumns = stepwise && _unbuiltColumns.empty() && _sessions;
    if (_awaitingColumns)
        QTimer::singleShot(0, this, [this, alive = std::weak_ptr<int>(_alive)] {
            if (!alive.expired())
                _awaitingColumns = false;
        });
}

EditorSessionWorker CreatorDocumentWorkspace::_onWorkers()
{
    return [this, alive = std::weak_ptr<int>(_alive)](std::function<void()> job, std::function<void()> answer) {
        // A retired pool closes after the workspace may be gone; its writes are calls then.
        if (alive.expired())
            return editorInlineWorker(std::move(job), std::move(answer));
        // The answer runs even when the job threw, and the exception is dropped here, so a job has
        // to carry its own failure to its answer.
        _workers->run(std::move(job), [answer = std::move(answer)](std::exception_ptr) { answer(); }, this);
    };
}

// Like the plain worker, but while columns are being built or shown the jobs wait in a queue, so
// they do not compete with the opening.
EditorSessionWorker CreatorDocumentWorkspace::_onWorkersOnceShown()
{
    return [this, alive = std::weak_ptr<int>(_alive)](std::function<void()> job, std::function<void()> answer) {
        if (!alive.expired() && (_buildsStepwise || _showingColumns))
            _jobsOnceShown.emplace_back(std::move(job), std::move(answer));
        else
            _onWorkers()(std::move(job), std::move(answer));
    };
}

void CreatorDocumentWorkspace::_columnsShown()
{
    _showingColumns = false;
    _startRecovery(true);
    _startColumnWarmup();
    // The queue is taken out before the loop, so a job added by a running answer lands in a fresh
    // list and does not disturb the iteration.
    for (auto &[job, answer] : std::exchange(_jobsOnceShown, {}))
        _onWorkers()(std::move(job), std::move(answer));
}

void CreatorDocumentWorkspace::_closeSessions()
{
    if (!_sessions)
        return;
    try {
        _sessions->close();
    } catch (...) {
        // What could not be stored stays in the sessions' recovery drafts.
    }
    _sessions.reset();
}

// Writes the layout and takes in its outcome before returning, unlike a column save, which does
// the writing on a worker.
void CreatorDocumentWorkspace::_persistLayout()
{
    if (!_sessions)
        return;
    // A column save still running writes the layout too, with the record read before it.
    _sessions->settleRunningSaves();
    // Settling a save runs callbacks that may have let go of the pool, hence the second check. The
    // three calls in a row capture, write and answer.
    if (_sessions)
        _beginLayoutWrite()(_sessions->document().layout())();
}

// Has to be called on the UI thread, since it copies the weights and the expected record. The
// function it returns uses only those copies and the store, so it can run on a worker while the
// user goes on resizing.
std::function<std::function<void()>(const Json &)> CreatorDocumentWorkspace::_beginLayoutWrite()
{
    Json weights = Json::array();
    for (const double weight : _columnWeights)
        weights.push_back(weight);
    return [this, alive = std::weak_ptr<int>(_alive), generation = _generation, store = _parameters.store,
            key = layoutKey(_parameters.ideaId), weights = std::move(weights),
            expected = _storedLayout](const Json &layout) -> std::function<void()> {
        Json value = layout;
        value["weights"] = weights;
        std::optional<Json> readBack;
        std::exception_ptr failure;
        try {
            store->write(key, value, expected);
            // Read back because the store may hold more than was handed to it; this record is the
            // expected one of the next write.
            readBack = store->read(key);
        } catch (...) {
            failure = std::current_exception();
        }
        return [this, alive, generation, readBack = std::move(readBack), failure] {
            if (!alive.expired() && generation == _generation)
                _layoutWritten(readBack, failure);
        };
    };
}

// After a failure the former record stays the base and the stale flag makes flushes fail, until a
// later write succeeds or a new document is installed.
void CreatorDocumentWorkspace::_layoutWritten(const std::optional<Json> &readBack, const std::exception_ptr &failure)
{
    if (failure) {
        _layoutStale = true;
        _layoutMessage = u"Sütun düzeni kaydedilemedi: "_s + errorTextForm(failure);
    } else {
        _storedLayout = readBack;
        _layoutStale = false;
        _layoutMessage.reset();
    }
    _queueRecoveryAcknowledgement();
    _refresh();
}

void CreatorDocumentWorkspace::reloadLayout()
{
    if (_busy || _frozen)
        return;
    // The open text is stored first; the columns are then rebuilt over the stored layout.
    if (_sessions && !_flushEditors() && !_layoutStale)
        return;
    _rebuildFromDatabase();
}

// The tasks are read before the pool is retired, so a failing read leaves the present columns on
// screen with a message. Without a reader they come from the live document, which is gone once the
// pool has been retired.
void CreatorDocumentWorkspace::_rebuildFromDatabase()
{
    if (_parameters.readTasks) {
        try {
            _parameters.tasks = _parameters.readTasks();
        } catch (const std::exception &) {
            _layoutMessage = u"Sütun düzeni yüklenemedi: "_s + errorTextForm(std::current_exception());
            _refresh();
            return;
        }
    } else if (_sessions) {
        _parameters.tasks = _sessions->document().tasks();
    }
    _retirePool();
    _initialize();
}

// Takes the columns off the screen at once but leaves deleting them to the event loop, as the call
// may come from inside one of their own signals.
void CreatorDocumentWorkspace::_retirePool()
{
    _paneKeys.clear();
    if (_columns) {
        _columns->hide();
        _columns->deleteLater();
        _columns = nullptr;
    }
    // Deferred deletions run in the order they were asked for: the pool closes after its editors.
    if (_sessions)
        (new SessionsDisposal(std::move(_sessions)))->deleteLater();
    _viewPositions.clear();
}

// Decides what a layout record from the store means for the columns on screen. It is kept for
// later while frozen or applying a recovery, adopted silently when its content is the same,
// refused with a message while there are unsaved changes, and otherwise installed as a new
// document. Forcing skips the comparison but not the check for unsaved changes.
void CreatorDocumentWorkspace::_receiveLayout(const std::optional<Json> &record, bool force, bool verified)
{
    if (!_sessions)
        return;
    // Records without "_wire" give a null value, so two of them count as equal.
    const auto wire = [](const std::optional<Json> &layout) {
        return layout && layout->is_object() && layout->contains("_wire") ? (*layout)["_wire"] : Json();
    };
    if (_frozen && !_applyingRecovery && wire(record) == wire(_storedLayout)) {
        // The layout on screen, often the pause's own write read back: nothing waits for the resume.
        _pendingLayout.reset();
        return;
    }
    if (_frozen || _applyingRecovery) {
        _pendingLayout = record;
        if (wire(record) != wire(_storedLayout))
            _invalidateRecoveryPreview();
        return;
    }
    if (_restoredFromHistory && !force && !verified && wire(record) != wire(_storedLayout)) {
        _refreshCanonicalAfterRecovery();
        return;
    }
    const auto withoutWire = [](const std::optional<Json> &layout) {
        Json value = layout ? *layout : Json();
        if (value.is_object())
            value.erase("_wire");
        return value;
    };
    // Records that differ in "_wire" alone show the same columns. The new one is still kept,
    // because the next write has to expect it.
    if (!force && creatorWorkspaceJsonEqual(withoutWire(record), withoutWire(_storedLayout))) {
        _storedLayout = record;
        return;
    }
    if (_busy || _sessions->hasPendingChanges()) {
        _layoutMessage = u"Başka cihazda sütun düzeni değişti. Taslaklarınızı kaydedip düzeni yeniden yükleyin."_s;
        _refresh();
        return;
    }
    _parameters.tasks = _sessions->document().tasks();
    _retirePool();
    _installDocument(record);
}

// Moves the editors' text into the sessions, then stores the sessions. False means something is
// not stored, a stale layout included; an exception counts as a failure too.
bool CreatorDocumentWorkspace::_flushEditors()
{
    if (!_sessions)
        return true;
    const int generation = _generation;
    // Flushing one editor can lead to a new installation, so before going on the loop checks that
    // the pool is still the one it started with.
    if (!forEachColumnEditor(_paneKeys, flushColumnEditor, [&](int, const CreatorNativeDocumentEditor *) {
            return generation == _generation && _sessions;
        }))
        return false;
    try {
        return _sessions->flush() && !_layoutStale;
    } catch (...) {
        return false;
    }
}

bool CreatorDocumentWorkspace::flush()
{
    if (_busy || _frozen || _applyingRecovery)
        return false;
    // A journal that fails to flush does not keep the text from being stored; it only turns the
    // final answer to false.
    const bool journalFlushed = !_recoveryJournal || _recoveryJournal->flush();
    if (!_flushEditors() || _layoutStale)
        return false;
    _savePosition();
    return _queueRecoveryAcknowledgementResult(true) && journalFlushed;
}

// Leaving takes two requests. The first flushes, answers false and asks the page stack to pop on
// the next turn of the event loop; that request finds the permission set and passes, unless the
// workspace was frozen meanwhile. A failed flush keeps the page open.
bool CreatorDocumentWorkspace::requestPop()
{
    if (_allowPop && !_frozen)
        return true;
    if (_busy || _frozen)
        return false;
    if (!flush())
        return false;
    _allowPop = true;
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        if (WorkspacePageStack *stack = WorkspacePageStack::nearest(this))
            stack->maybePop();
    });
    return false;
}

void CreatorDocumentWorkspace::setColumnCount(int count)
{
    if (!_sessions || _busy || _frozen || count == _sessions->document().count())
        return;
    // Set for the whole change, so a flush, reload, column switch or timer tick that arrives
    // meanwhile is turned away.
    _busy = true;
    _refresh();
    try {
        if (_flushEditors()) {
            CreatorColumnDocument &document = _sessions->document();
            document.setCount(count);
            // Sessions of removed columns are disposed of on a later turn, not in the middle of
            // this call.
            _sessions->trim([](std::function<void()> dispose) { QTimer::singleShot(0, std::move(dispose)); });
            // Columns that stay keep their weights and new ones get 1.0: weights 2, 1 become 2, 1,
            // 1 for three columns and 2 for one.
            QList<double> weights = _columnWeights.mid(0, count);
            while (weights.size() < count)
                weights << 1.0;
            _columnWeights = weights;
            _activeColumn = std::min(_activeColumn, count - 1);
            // Staged for recovery before the write, so a refused write does not leave the new
            // arrangement on the screen alone.
            _stageRecoveryLayout();
            _persistLayout();
        }
    } catch (const StateError &refused) {
        // A refusal the user can act on (content in a removed column, a running save) is told
        // in a passing message; the layout line stays for the stored layout's own troubles.
        SnackBarOverlay::of(this).showMessage(refused.message(), kSnackBarDuration);
    } catch (const std::exception &) {
        SnackBarOverlay::of(this).showMessage(errorTextForm(std::current_exception()), kSnackBarDuration);
    }
    _busy = false;
    _refresh();
}

void CreatorDocumentWorkspace::setRunningTaskId(std::optional<qint64> runningTaskId)
{
    _parameters.runningTaskId = runningTaskId;
    for (const auto &[index, editor] : _paneKeys)
        if (editor)
            editor->setRunningTaskId(runningTaskId);
}

void CreatorDocumentWorkspace::selectActiveColumn(int index)
{
    if (!_sessions || _busy || _frozen || _switchingColumn || index == _activeColumn)
        return;
    if (index < 0 || index >= _sessions->document().count())
        return;
    // Flushing can call back into this method; the flag makes such a nested switch return at once.
    _switchingColumn = true;
    const bool flushed = _flushEditors();
    _switchingColumn = false;
    if (!flushed || !_sessions)
        return;
    _activeColumn = index;
    _refresh();
}

// Takes one weight for each column; a list of another length, such as one sent just before the
// column count changed, is ignored.
void CreatorDocumentWorkspace::setColumnWeights(const QList<double> &weights)
{
    if (!_sessions || _frozen || weights.size() != _sessions->document().count())
        return;
    _columnWeights = weights;
    _stageRecoveryLayout();
    _persistLayout();
}

// Keeps at most one message per column. A conflict takes precedence over a plain save error, and a
// session with neither removes the column's entry.
void CreatorDocumentWorkspace::_noteColumnSaveState(int index, CreatorNativeDocumentSession &session)
{
    std::optional<QString> message;
    if (session.hasConflict())
        message = u"Belge başka bir yerde değişti. Yazdıklarınız korunuyor."_s;
    else if (session.errorMessage())
        message = u"Kaydedilemedi · yazdıklarınız korunuyor"_s;
    const auto entry = std::find_if(_columnSaveErrors.begin(), _columnSaveErrors.end(),
                                    [index](const auto &error) { return error.first == index; });
    if (entry != _columnSaveErrors.end() && message)
        entry->second = *message;
    else if (entry != _columnSaveErrors.end())
        _columnSaveErrors.erase(entry);
    else if (message)
        _columnSaveErrors.emplace_back(index, *message);
}

void CreatorDocumentWorkspace::_scheduleRefresh()
{
    // A session speaks from inside its own work: the screen answers once, after it.
    if (_refreshScheduled)
        return;
    _refreshScheduled = true;
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        // Cleared before refreshing, so a change announced during the refresh schedules another
        // one. Five announcements in one turn lead to a single refresh.
        _refreshScheduled = false;
        _refresh();
    });
}

// Null for a column without an editor, and also when its editor has already been deleted.
CreatorNativeDocumentEditor *CreatorDocumentWorkspace::paneEditor(int index) const
{
    const auto it = _paneKeys.find(index);
    return it == _paneKeys.end() ? nullptr : it->second.data();
}

} // namespace orvel
