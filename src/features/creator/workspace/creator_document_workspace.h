#pragma once

#include "features/shared/document/document_stack_page.h"
#include "core/platform/app_lifecycle.h"
#include "core/utils/json.h"
#include "domain/document/document_revision_snapshot.h"
#include "domain/document/positions/editor_view_position.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/creator_task_progress.h"
#include "domain/models/creator/recovery/document_draft_session.h"
#include "domain/models/creator/templates/creator_template.h"
#include "domain/repositories/creator_recovery_workspace_ports.h"
#include "editor/preparation/editor_frame_preparation.h"
#include "editor/recovery/creator_recovery_snapshot.h"
#include "features/creator/workspace/creator_column_warmup.h"
#include "features/shared/document/dialogs/creator_overview_data.h"
#include "editor/session/creator_column_document.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/session/editor_session_worker.h"
#include "services/close/ui_delay.h"
#include "services/editor_transition/editor_transition_participant.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QAction;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QTimer;
class QPushButton;
class QStackedWidget;

namespace orvel {

class CreatorColumnCountPicker;
class CreatorRecoveryAvailability;
class DocumentRecoveryJournal;
struct RecoveryAcknowledgementAnswer;
struct CreatorRecoverySelection;
class CreatorNativeDocumentEditor;
class CreatorNativeDocumentSession;
class CreatorResizableColumns;
class CreatorWorkspaceSessions;
class CreatorWorkspaceStore;
class CreatorWorkspaceTransitionPause;
class CreatorWorkspaceToolbarBox;
class EditorTransitionCoordinator;
class EditorTransitionMembership;
class DesktopUrlLauncher;
class PlatformEditorClipboard;
class ProviderContainer;
template <class T>
class WatchedValue;
struct CreatorIdeaDetail;
class QtEditorClipboard;
class QtSaveFileDialog;
class WorkerPool;

struct CreatorDocumentWorkspaceParameters {
    qint64 ideaId = 0;
    QString title;
    // The idea's blocks as the host last read them.
    QList<CreatorIdeaTask> tasks;
    QHash<qint64, int> taskSeconds;
    // The block whose item timer runs, and the columns' timer tool; without it the tool is hidden.
    std::optional<qint64> runningTaskId{};
    std::function<void(const CreatorIdeaTask &)> onToggleTaskTimer{};
    // Stores the idea's whole block list; throws the command's failure. Runs on a worker for a
    // column's autosave, so it refreshes no view: `documentStored` does, on the UI thread, once
    // the stored list was taken in.
    CreatorDocumentSave saveDocument;
    std::function<void()> documentStored{};
    std::shared_ptr<CreatorWorkspaceStore> store;
    // Reads the idea's blocks as they now stand in the database.
    std::function<QList<CreatorIdeaTask>()> readTasks;
    // How long a transition may hold the workspace frozen before the workspace leaves it: a
    // transition whose other participant never lets go must not keep the window locked.
    std::chrono::milliseconds transitionBound{30000};
    UiDelay delay = eventLoopDelay;
    // The idea's title with the back button above the toolbar; a host with its own title row
    // leaves them out.
    bool showsTitle = true;
    // The idea as read with its blocks: a recovery session is bound to its identity.
    std::optional<CreatorContentIdea> idea{};
    // Without them the workspace keeps no crash drafts and offers no history.
    std::optional<CreatorRecoveryWorkspacePorts> recoveryPorts{};
    // When given, the workspace follows the idea's blocks and layout as they change elsewhere
    // (a sync, another window) and tells the layout's readers of a restore.
    const ProviderContainer *container = nullptr;
    // The todo blocks done and in all, unsaved ticks of the open columns included.
    std::function<void(const CreatorTaskProgress &)> onProgress{};
    // The writing view was entered (true) or left; the host decides what else to hide.
    std::function<void(bool)> onWritingModeChanged{};
    // A restore or a copy from the history (`asCopy`) was stored.
    std::function<void(const CreatorDocumentRecoveryResult &, bool asCopy)> onRecoveryApplied{};
};

// The document of one content idea as a row of resizable columns, one rich editor per column:
// a toolbar with the column count and the active column, the layout record of the idea
// ("layout:" and its id in the workspace store) written after every count, weight or column
// change with the token it was last read with, so that a layout changed on another device is
// never overwritten, and a flush that stores every column and the layout before the page, its
// tab or the window closes. UI thread only.
class CreatorDocumentWorkspace final : public DocumentStackPage {
public:
    // The space left and right of the columns.
    static constexpr int kWorkspaceMargin = 16;
    // Below this width the toolbar is one row with its actions in a menu.
    static constexpr int kCompactWidth = 720;
    // The compact toolbar's one row at its highest.
    static constexpr int kCompactToolbarHeight = 56;
    // The widest an editor gets in the writing view.
    static constexpr int kWritingWidth = 900;

    explicit CreatorDocumentWorkspace(CreatorDocumentWorkspaceParameters parameters, QWidget *parent = nullptr);
    ~CreatorDocumentWorkspace() override;

    // Stores every column and the layout; false when something could not be stored or the
    // shown layout is stale (the layout error line then asks for a reload).
    bool flush();
    // Whether the page may leave now; a refusal flushes, and a successful flush lets it go.
    bool requestPop() override;

    // What the toolbar and the column tabs do.
    void setColumnCount(int count);
    void selectActiveColumn(int index);
    void setColumnWeights(const QList<double> &weights);
    // Reads the stored layout and rebuilds the columns over it (the button "Düzeni yükle").
    void reloadLayout();
    // Opens the export dialog over every column as it is on screen; refused while a word is
    // still being composed in one of them.
    void showExport();
    // "Yazma görünümü": every editor at most 900 px wide, centred in its column.
    void toggleWritingMode();
    bool isWritingMode() const { return _writingMode; }
    // "Belgede bul": search, headings and counts over every column; a chosen hit is shown.
    void showOverview();
    // "Bul/değiştir": a reviewed replacement over every column at once.
    void showReplace();
    // "Şablonlar": a template picked from the library is appended behind the document's content
    // after a confirmation (creator_document_workspace_templates.cpp).
    void importTemplate();
    // Lists the idea's drafts and revisions and restores or copies the chosen one ("Kurtarma ve
    // geçmiş" and the recovery line's "İncele").
    void showRecoveryHistory();
    // The idea's blocks as now stored elsewhere: open columns with unsaved text keep it and
    // offer the stored state.
    void receiveTasks(const QList<CreatorIdeaTask> &tasks);
    // The recovery line's "Yeniden dene".
    void retryRecovery();
    const std::optional<QString> &recoveryMessage() const { return _recoveryMessage; }
    int recoverableDraftCount() const { return _recoverableDraftCount; }
    DocumentRecoveryJournal *recoveryJournal() const { return _recoveryJournal.get(); }

    // The timer moved to another block or stopped: every open column shows it.
    void setRunningTaskId(std::optional<qint64> runningTaskId);

    // The transition participant's freeze.
    std::shared_ptr<EditorTransitionPause> freeze();
    // The workspace's place in the window changed: it registers its flush with the tab and
    // joins the window's transitions. Called on the first show.
    void dependenciesChanged() override;
    bool isFrozen() const { return _frozen; }
    // Whether the opening still runs: the stored layout is read and the blocks split into their
    // columns off the window's thread while the progress shows, the sessions of the columns shown
    // are made on the workers side by side, each column's editor is built in a turn of the event
    // loop of its own, and the crash recovery is bound off the window's thread.
    bool isLoading() const
    {
        return _reading || _awaitingColumns || !_preparingSessions.empty() || !_unbuiltColumns.empty()
               || _showingColumns || _recoveryStarting;
    }

    int activeColumn() const { return _activeColumn; }
    const QList<double> &columnWeights() const { return _columnWeights; }
    const std::optional<QString> &layoutMessage() const { return _layoutMessage; }
    CreatorColumnDocument *document() const;
    CreatorResizableColumns *columns() const { return _columns; }
    CreatorNativeDocumentEditor *paneEditor(int index) const;
    CreatorNativeDocumentEditor *activeEditor() const override { return paneEditor(_activeColumn); }

protected:
    void refreshShownState() override { _refresh(); }
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CreatorWorkspaceTransitionPause;

    // How long the workspace's snack bars stay.
    static constexpr std::chrono::seconds kSnackBarDuration{4};

    // The column document made of the layout and the blocks off the window's thread, or why it
    // could not be made, with the session openings of its first columns.
    struct PreparedDocument {
        std::optional<CreatorColumnDocument::Opening> opening;
        std::exception_ptr failure;
        std::map<int, CreatorNativeDocumentSession::Opening> sessions;
    };
    // The column counts the picker offers at once: more columns than these are not all shown
    // side by side, so the opening makes the sessions of only these ahead.
    static constexpr int kColumnsPreparedAhead = 6;
    // `blocks` are CreatorColumnDocument::blocksFor(tasks) when made already.
    static PreparedDocument _prepareDocument(const std::optional<Json> &layout, const QList<CreatorIdeaTask> &tasks,
                                             std::optional<QList<CreatorIdeaDocumentBlock>> blocks,
                                             WorkerPool &workers);
    // What the opening reads from the workspace store: the layout and where the editor was; and
    // the document the opening made of them.
    struct StoredOpening {
        std::optional<Json> layout;
        std::optional<Json> position;
        PreparedDocument document{};
    };

    // The state (creator_document_workspace.cpp).
    // `_open` reads on the workspace's worker and installs what it read; `_initialize` does the
    // same at once, for a rebuild that must hold its columns when it returns.
    void _open();
    void _initialize();
    static StoredOpening _readOpening(CreatorWorkspaceStore &store, qint64 ideaId);
    void _finishOpening(int opening, StoredOpening stored, const std::exception_ptr &failure);
    void _openingFailed(const std::exception_ptr &failure);
    // A new column document and session pool over the blocks in `_parameters.tasks` and `stored`,
    // or over the document `prepared` from them; `stepwise` builds the column editors one per turn
    // of the event loop.
    void _installDocument(std::optional<Json> stored, bool stepwise = false, PreparedDocument prepared = {});
    // The editors go now and their pool after the frame.
    void _retirePool();
    // A layout stored elsewhere, or read back after a restore (`verified`); `force` applies it
    // even when it equals the shown one.
    void _receiveLayout(const std::optional<Json> &record, bool force = false, bool verified = false);
    void _closeSessions();
    // New column sessions over the stored tasks and layout; the old ones close after the frame.
    void _rebuildFromDatabase();
    // Stores the layout now, once the running column saves ended.
    void _persistLayout();
    // Takes what a layout write needs now; the write runs on any thread with the layout to store
    // and answers the UI thread's step.
    std::function<std::function<void()>(const Json &)> _beginLayoutWrite();
    void _layoutWritten(const std::optional<Json> &readBack, const std::exception_ptr &failure);
    bool _flushEditors();
    void _scheduleRefresh();
    // A column's save problem, kept to point at it while another column is shown.
    void _noteColumnSaveState(int index, CreatorNativeDocumentSession &session);

    // Transitions (creator_document_workspace_transitions.cpp).
    void _transitionResumed(const CreatorWorkspaceTransitionPause &pause);
    void _leaveFrozenTransition(const std::shared_ptr<CreatorWorkspaceTransitionPause> &pause);
    void _releaseCoordinator();
    // The transition's checkpoint of the draft: the live columns written by `journal`, which
    // must still be the workspace's.
    bool _checkpointRecoveryForTransition(const DocumentRecoveryJournal *journal);

    void _lifecycleChanged(AppLifecycleState state);
    // Follows the container's blocks and layout of the idea (creator_document_workspace_following.cpp).
    void _followStoredDocument();
    // Reads on the worker, one read at a time; a read asked for meanwhile follows it.
    void _readStoredDocument();
    void _receiveStoredTasks(const QList<CreatorIdeaTask> &tasks, const QString &signature);
    bool _showsTasks(const QString &signature) const;
    void _applyStoredTasks(const QList<CreatorIdeaTask> &tasks, const QString &signature);
    // The blocks stored elsewhere while frozen reach the column document, before its sessions
    // save again: a column with unsaved text keeps it and offers the stored state.
    void _handFrozenTasksOn();

    // The record "editor-position:" of where this device's editor was (creator_document_workspace_position.cpp).
    // None when it cannot be read: without it the document opens at its top.
    static std::optional<Json> _readPositionRecord(CreatorWorkspaceStore &store, qint64 ideaId);
    void _applyPosition(std::optional<Json> record);
    EditorWorkspacePosition _capturePosition() const;
    void _savePosition();

    // Runs a job on the workspace's pool and its answer back on the UI thread.
    EditorSessionWorker _onWorkers();
    // The same for work that can wait (a column's word count, the texts its saves compare
    // with): while the opening builds its columns and until they are first drawn, its jobs wait,
    // so that the window's thread has the cores to itself.
    EditorSessionWorker _onWorkersOnceShown();
    // The built columns have been drawn: what waited for them starts.
    void _columnsShown();

    // Crash recovery (creator_document_workspace_recovery.cpp).
    bool _hasRecovery() const;
    // The opening binds off the window's thread (`offThread`): the binding's inputs are copied
    // into a RecoveryBinding, and what it bound reaches `_recoveryStarted`.
    struct RecoveryBinding;
    struct RecoveryBound {
        std::optional<DocumentDraftSession> session;
        // Why the opening's checkpoint could not be stored, when it could not.
        std::exception_ptr failure{};
    };
    void _startRecovery(bool offThread = false);
    void _recoveryStarted(const CreatorWorkspaceSessions *sessions, RecoveryBound bound);
    QString _namespaceFor(int index) const;
    QString _snapshotTitle() const;
    CreatorRecoveryColumn _savedRecoveryColumn(int index) const;
    CreatorRecoveryColumn _recoveryColumnForSession(int index, CreatorNativeDocumentSession &session) const;
    // What the columns hold on screen, and what the store holds for them.
    DocumentRevisionSnapshot _recoverySnapshot() const;
    DocumentRevisionSnapshot _storedRecoverySnapshot() const;
    void _paneRecoveryChanged(int index, CreatorNativeDocumentSession &session);
    void _stagePendingRecoverySnapshotBuilder();
    // The column's copy for the crash draft as last reported, made now from its session (or its
    // stored blocks) when it has not spoken since the columns were built.
    const CreatorRecoveryColumn &_reportedRecoveryColumn(int index);
    // Makes an open column's copy ahead of the first keystroke; quiet when it cannot.
    void _warmRecoveryColumn(int index);
    // After the opening, the copies of the open columns are made between frames.
    void _startColumnWarmup();
    void _stagePendingRecoverySnapshot(const DocumentRevisionSnapshot &snapshot);
    void _stageRecoveryLayout();
    // Files the text a confirmed reload is about to drop in the history; false when it could not.
    bool _keepTextBeforeReload();
    // The stored columns as shared values, cheap to copy: what the saved-state snapshot is built from.
    struct StoredRecoveryColumns;
    StoredRecoveryColumns _storedRecoveryColumns() const;
    // What keeps an acknowledgement run from starting: the columns or the layout hold work not stored.
    bool _acknowledgementHeld() const;
    // Whether the last acknowledgement run covered the journal's stage and `stored` already.
    bool _acknowledgedCovers(const StoredRecoveryColumns &stored) const;
    // The same run on the worker, waited for on the window's thread; true once it acknowledged.
    bool _queueRecoveryAcknowledgementResult(bool checkpoint);
    // Run on the worker after the current work; the window takes back only the answer.
    void _queueRecoveryAcknowledgement(bool checkpoint = false);
    void _queueWaitingRecoveryAcknowledgement();
    // Hands a run to the journal's worker; false when none started. `answered`, given by a
    // waiting flush, receives whether the run acknowledged.
    bool _startRecoveryAcknowledgement(bool checkpoint, std::shared_ptr<bool> answered = nullptr);
    bool _recoveryAcknowledged(const StoredRecoveryColumns &stored, bool checkpoint, bool restaged,
                               int recoverableDrafts, const RecoveryAcknowledgementAnswer &answer);
    void _refreshRecoveryCount();
    void _recoveryStatusChanged();
    void _invalidateRecoveryPreview();
    // Sets the dialog availability held in `notifier` false after the current work.
    void _turnFalseLater(std::shared_ptr<CreatorRecoveryAvailability> CreatorDocumentWorkspace::*notifier);
    void _dropRecoveryJournal();
    void _refreshCanonicalAfterRecovery();
    void _scheduleProgress();

    // The recovery history (creator_document_workspace_history.cpp).
    void _recoveryChosen(const std::optional<CreatorRecoverySelection> &selection,
                         const QList<CreatorNativeDocumentSession *> &paused,
                         const std::shared_ptr<CreatorRecoveryAvailability> &available,
                         const CreatorDocumentRecoveryTarget &target);
    void _endRecoveryHistory(const QList<CreatorNativeDocumentSession *> &paused, bool restored,
                             const std::optional<DocumentDraftSession> &startedWith,
                             const std::shared_ptr<CreatorRecoveryAvailability> &available);

    // The screen (creator_document_workspace_view.cpp).
    void _buildFrame();
    // The full toolbar and the compact one (creator_document_workspace_toolbar.cpp).
    void _buildToolbars(QVBoxLayout &column);
    void _refreshToolbars();
    void _templatePicked(const std::optional<CreatorTemplate> &picked, int activeColumn);
    void _confirmTemplate(const CreatorTemplate &picked, int activeColumn);
    void _appendTemplate(const CreatorTemplate &picked, int activeColumn, const QList<CreatorIdeaTask> &shownTasks,
                         int shownCount, const QList<double> &shownWeights);
    void _endTemplateImport(const std::optional<QString> &failure = std::nullopt);
    // The overview and find and replace (creator_document_workspace_search.cpp).
    QList<CreatorOverviewColumn> _overviewColumns();
    bool _searchMayOpen(const QList<CreatorOverviewColumn> &columns);
    void _invalidateOverview();
    void _refresh();
    void _rebuildColumns();
    void _refreshRecoveryLine();
    QWidget *_buildColumn(int index);
    QWidget *_buildEditor(int index, QWidget *wrapper);
    // The next step of the opening's build: the sessions the shown columns lack are made on the
    // workers at once, and the editor of one column whose session is there is built, the active
    // column first; recovery starts after the last.
    void _scheduleColumnBuild();
    void _buildNextColumn();
    // Makes the column's session opening on a worker; the column's session follows on the
    // UI thread and then the next step of the build.
    void _prepareSession(int index);

    CreatorDocumentWorkspaceParameters _parameters;
    std::unique_ptr<CreatorWorkspaceSessions> _sessions;
    std::optional<Json> _storedLayout;
    std::optional<Json> _positionRecord;
    QList<double> _columnWeights{1.0};
    std::map<int, EditorViewPosition> _viewPositions;
    std::map<int, QPointer<CreatorNativeDocumentEditor>> _paneKeys;
    int _activeColumn = 0;
    int _revealRequest = 0;
    int _generation = 0;
    bool _busy = false;
    bool _switchingColumn = false;
    bool _allowPop = false;
    bool _exporting = false;
    bool _writingMode = false;
    // Set while the overview or find and replace is open; false once what it shows is stale.
    std::shared_ptr<CreatorRecoveryAvailability> _overviewValid;
    bool _layoutStale = false;
    std::optional<QString> _layoutMessage;
    // Column index and message, in the order the problems came up.
    std::vector<std::pair<int, QString>> _columnSaveErrors;
    std::optional<QString> _loadError;
    // Raised by every opening: a read that arrives for an older one is dropped.
    int _openingGeneration = 0;
    bool _reading = false;
    // The opening builds its columns one per turn: their places, until their editors come.
    bool _buildsStepwise = false;
    std::map<int, QPointer<QWidget>> _unbuiltColumns;
    bool _columnBuildScheduled = false;
    // The columns whose session openings are being made on the workers.
    std::set<int> _preparingSessions;
    // The session openings the opening made ahead, until their columns are built.
    std::map<int, CreatorNativeDocumentSession::Opening> _preparedSessions;
    // The opening built its last column and waits for the frame that draws it.
    bool _showingColumns = false;
    // Jobs and answers held for `_columnsShown`.
    std::vector<std::pair<std::function<void()>, std::function<void()>>> _jobsOnceShown;
    // A stepwise build whose columns have not asked for their editors yet: the columns widget
    // places them once its layout runs, a turn after the build.
    bool _awaitingColumns = false;
    bool _refreshScheduled = false;
    std::shared_ptr<const std::function<void(std::function<void(bool)>)>> _pendingFlush;
    bool _frozen = false;
    bool _retired = false;
    // Raised by every pause made and every pause that ends or makes way: an older pause knows
    // it is no longer the workspace's.
    int _pauseGeneration = 0;
    std::shared_ptr<CreatorWorkspaceTransitionPause> _pause;
    // The newest blocks stored elsewhere while frozen, for the columns once the pause resumes.
    std::optional<QList<CreatorIdeaTask>> _frozenTasks;
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    std::unique_ptr<EditorTransitionMembership> _membership;
    int _coordinatorListener = 0;
    std::shared_ptr<EditorTransitionParticipant> _participant;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    // Crash recovery.
    std::optional<DocumentDraftSession> _draftSession;
    std::unique_ptr<DocumentRecoveryJournal> _recoveryJournal;
    int _journalListener = 0;
    std::optional<DocumentRevisionSnapshot> _pendingRecoverySnapshot;
    std::function<DocumentRevisionSnapshot()> _pendingRecoverySnapshotBuilder;
    std::map<int, CreatorRecoveryColumn> _recoveryColumns;
    CreatorColumnWarmup _columnWarmup{editorFramePreparation()};
    std::set<int> _dirtyRecoveryColumns;
    int _paneNamespace = 0;
    std::optional<qint64> _recoveryGeneration;
    std::optional<QString> _recoveryMessage;
    int _recoverableDraftCount = 0;
    bool _recoveryStarting = false;
    // A flush waits for the acknowledgement runs.
    bool _acknowledging = false;
    // A request that came while the journal's worker ran an acknowledgement (its checkpoint
    // flag), and whether it follows a refused run that staged the saved state.
    std::optional<bool> _acknowledgementWaiting;
    bool _acknowledgementRestaged = false;
    // Raised when the journal goes: the answer of a run for it is dropped, so an answer taken
    // in is always for the journal bound now.
    int _acknowledgementGeneration = 0;
    struct AcknowledgedRun;
    std::shared_ptr<const AcknowledgedRun> _acknowledged;
    int _canonicalRefreshGeneration = 0;
    std::optional<CreatorContentIdea> _restoredIdea;
    bool _restoredFromHistory = false;
    bool _applyingRecovery = false;
    bool _recoveryHistoryOpen = false;
    std::shared_ptr<CreatorRecoveryAvailability> _recoveryPreviewValid;
    std::optional<QList<CreatorIdeaTask>> _tasksDuringRecovery;
    // A layout that arrived while frozen or while the history ran.
    std::optional<std::optional<Json>> _pendingLayout;
    QTimer *_checkpointTimer = nullptr;
    bool _progressScheduled = false;
    bool _storedReadRunning = false;
    bool _storedReadWaiting = false;
    std::unique_ptr<WatchedValue<CreatorIdeaDetail>> _watchedTasks;
    std::unique_ptr<WatchedValue<std::optional<Json>>> _watchedLayout;

    std::unique_ptr<QtSaveFileDialog> _saveDialog;
    std::unique_ptr<WorkerPool> _workers;

    QPushButton *_back = nullptr;
    QWidget *_toolbar = nullptr;
    CreatorWorkspaceToolbarBox *_toolbarBox = nullptr;
    CreatorColumnCountPicker *_countPicker = nullptr;
    QLabel *_activeLabel = nullptr;
    QPushButton *_export = nullptr;
    QPushButton *_writingToggle = nullptr;
    QPushButton *_overview = nullptr;
    QPushButton *_replace = nullptr;
    QPushButton *_templates = nullptr;
    QWidget *_compactToolbar = nullptr;
    CreatorColumnCountPicker *_compactCountPicker = nullptr;
    QLabel *_compactActiveLabel = nullptr;
    QToolButton *_actionsMenu = nullptr;
    QAction *_writingEntry = nullptr;
    QAction *_historyEntry = nullptr;
    QList<QAction *> _compactEntries;
    QPushButton *_history = nullptr;
    QWidget *_recoveryLine = nullptr;
    QLabel *_recoveryText = nullptr;
    QPushButton *_recoveryAction = nullptr;
    QWidget *_hiddenColumnLine = nullptr;
    QLabel *_hiddenColumnText = nullptr;
    QWidget *_layoutLine = nullptr;
    QLabel *_layoutText = nullptr;
    QStackedWidget *_body = nullptr;
    QPushButton *_loadRetry = nullptr;
    QWidget *_columnsHost = nullptr;
    CreatorResizableColumns *_columns = nullptr;
};

} // namespace orvel
