#pragma once

#include "domain/document/positions/editor_view_position.h"
#include "domain/models/creator/creator_idea_task.h"
#include "editor/controller/editor_editing_value.h"
#include "editor/controller/editor_input_lease.h"
#include "editor/session/creator_column_document.h"
#include "editor/session/editor_session_worker.h"
#include "editor/view/creator_editor_viewport_configuration.h"
#include "services/editor_transition/editor_transition_participant.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/widgets/orvel_icons.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;
class QPushButton;
class QVBoxLayout;

namespace orvel {

class CreatorEditorInsights;
class CreatorEditorToolbar;
class CreatorEditorViewport;
class CreatorNativeDocumentSession;
class CreatorNativeEditorTransitionPause;
class CreatorOverviewTarget;
class DocumentEditingSession;
class DocumentRecoveryJournal;
class DocumentTable;
class EditorDocumentController;
class EditorPendingTableDraftStore;
class PlatformEditorClipboard;
class UrlLauncher;
struct EditorViewportMemory;

// Where an editor that owns its session keeps the table drafts the session still holds when
// the editor closes: the document's recovery journal and the names its snapshot is filed by.
struct CreatorNativeEditorRecovery {
    DocumentRecoveryJournal *journal = nullptr;
    qint64 ideaId = 0;
    QString title;
    QString columnId;
};

struct CreatorNativeDocumentEditorParameters {
    // The content of the session an owning editor makes; the other hosts pass their session.
    QList<CreatorIdeaTask> tasks{};
    // Recorded focus seconds by task id, shown beside a todo.
    QHash<qint64, int> taskSeconds{};
    // Required for an owning editor: the save its session calls.
    CreatorDocumentSave saveTasks{};
    // Starts or stops the focus timer on a todo; without it the timer controls are hidden.
    std::function<void(const CreatorIdeaTask &)> onToggleTaskTimer{};
    std::optional<qint64> runningTaskId{};
    PlatformEditorClipboard *clipboard = nullptr;
    // "2. sütun" in the workspace, "Sütun 2" on the notes page.
    QString label{};
    std::optional<EditorViewPosition> initialPosition{};
    // Opens a link after its dialog's confirmation; required.
    UrlLauncher *linkLauncher = nullptr;
    // The workspace's session of the column, or the notes page's pane; without either the
    // editor makes and owns a session over `tasks` and `saveTasks`.
    CreatorNativeDocumentSession *session = nullptr;
    DocumentEditingSession *notePane = nullptr;
    // The notes page's reload, run by "Güncel belgeyi yükle" when a note pane is given.
    std::function<void()> onReload{};
    // Run once the reload of a workspace column is confirmed, before the local text goes: keeps
    // that text where the user can get it back; false keeps the text and reloads nothing.
    std::function<bool()> keepBeforeReload{};
    // Told where the user was when the editor goes away.
    std::function<void(const EditorViewPosition &)> onViewPositionChanged{};
    // An owning editor only: where drafts left at closing go.
    std::optional<CreatorNativeEditorRecovery> recovery{};
    // Where a long column's first word count is made, so the editor opens without it; without
    // one the count is made at once.
    EditorSessionWorker countWorker{};
};

// The rich editor of one document column: the formatting toolbar, the word-count and headings
// bar, the editing surface and a one-line save status, all over one editing session. It keeps
// no document data of its own: every edit goes to the session's controller and every save is
// the session's. Every action that waits (a dialog, a menu) captures its target first and
// applies only while that target is unchanged. UI thread only.
class CreatorNativeDocumentEditor final : public QWidget, public EditorTransitionParticipant {
public:
    explicit CreatorNativeDocumentEditor(CreatorNativeDocumentEditorParameters parameters, QWidget *parent = nullptr);
    ~CreatorNativeDocumentEditor() override;

    // New values from the host. A different task list reaches an owning editor's session,
    // after the input resumes when the editor is frozen.
    void setTasks(const QList<CreatorIdeaTask> &tasks);
    void setTaskSeconds(const QHash<qint64, int> &taskSeconds);
    void setRunningTaskId(std::optional<qint64> runningTaskId);

    // Stores what the column holds now: false while frozen, while a dialog that can change the
    // document is open, when a table cell edit cannot be committed or table drafts wait.
    bool flush();
    bool hasPendingChanges() const;
    std::optional<EditorViewPosition> captureViewPosition() const;
    // The document overview's jump: selects the target and scrolls its row to the top.
    bool revealOverviewTarget(const CreatorOverviewTarget &target);

    // The transition hooks every host calls for the editors it hosts.
    bool prepareForTransition(EditorDocumentController &controller) const;
    bool suspendInputForTransition(EditorDocumentController &controller);
    bool resumeInputAfterTransition(EditorDocumentController &controller);
    // The participant operation of an editor that owns its session; the hosts of the other
    // editors take them through a transition with the hooks.
    std::shared_ptr<EditorTransitionPause> freeze() override;
    // The table editor or another dialog that can change the document is open: no transition
    // may take the editor now.
    bool isTransitionBusy() const { return _tableEditBusy || _blockingDialogCount > 0; }

    DocumentEditingSession &session() const { return *_session; }
    bool ownsSession() const { return _ownsSession; }
    bool isFrozen() const { return _frozen; }
    CreatorEditorViewport *surface() const { return _surface; }

protected:
    // The page that holds the editor learns of it: the first one on screen may take the keyboard.
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class CreatorEditorToolbar;
    friend class CreatorNativeEditorTransitionPause;


    // What the surface was last configured from: it is configured again only when one changed.
    struct SurfaceInputs {
        EditorDocumentController *controller = nullptr;
        EditorViewportMemory *memory = nullptr;
        EditorPendingTableDraftStore *drafts = nullptr;
        bool paperMode = false;
        bool tableEditBusy = false;
        bool conflict = false;
        bool composing = false;

        bool operator==(const SurfaceInputs &other) const = default;
    };

    // A target captured before a menu or dialog: applied only while all of it is unchanged.
    struct Target {
        EditorDocumentController *controller = nullptr;
        int revision = 0;
        EditorTextSelection selection{};
        std::optional<EditorInputCapability> capability{};
    };

    EditorDocumentController &_controller() const;
    void _listenToController();
    SurfaceInputs _currentSurfaceInputs() const;
    CreatorEditorViewportConfiguration _surfaceConfiguration();
    bool _transitionInProgress() const;
    void _changed();
    void _refresh();
    void _refreshStatus();
    void _reconfigureSurface();
    void _focusChanged(QWidget *old, QWidget *now);
    bool _isComposing() const;
    bool _tablesArePending() const;
    bool _flushTableSurfaces();
    void _takeKeyboard();
    void _reload();

    // A release of the blocking-dialog count, or none when no dialog may open now.
    std::function<void()> _enterBlockingDialog();

    Target _captureTarget() const;
    bool _blockTargetIsCurrent(const Target &target) const;
    bool _tableTargetIsCurrent(const Target &target) const;
    bool _styleTargetIsCurrent(const Target &target);
    void _runTextFormatting(const std::function<void(EditorDocumentController &)> &action,
                            bool requiresSelectedText = false,
                            const std::optional<EditorInputCapability> &capability = std::nullopt);
    void _refocusBlocks(const std::optional<EditorInputCapability> &capability = std::nullopt);

    // The tools' actions (creator_native_document_editor_actions.cpp).
    bool _selectionHasTable() const;
    bool _selectionHasRunningTimer() const;
    template <class Transform, class Show, class Style, class Apply>
    void _editStyle(Show show, const Style &style, bool requiresSelectedText, Apply apply);
    void _editInlineStyle();
    void _editParagraphStyle();
    void _openDocumentLink();
    void _goToHeading(int rowKey);
    void _toggleTimer();
    void _togglePaperMode();
    void _clipboard(const Target &target, const QString &command);
    void _tableAction(const Target &target, const QString &value);
    void _editTable(std::optional<int> rowKey);
    void _handlePaperLayoutError();
    std::optional<QString> _applyInlineTable(int rowKey, const DocumentTable &source, const DocumentTable &table);

    CreatorNativeDocumentEditorParameters _parameters;
    std::shared_ptr<CreatorNativeDocumentSession> _ownedSession;
    DocumentEditingSession *_session;
    const bool _ownsSession;
    bool _restoreInitialSelection = false;
    PendingEditorSaves::PendingFlush _pendingFlush;

    bool _tableEditBusy = false;
    int _blockingDialogCount = 0;
    bool _tableCompositionActive = false;
    bool _rebuildQueued = false;
    QTimer *_paletteSettle = nullptr;
    bool _frozen = false;
    int _pauseGeneration = 0;
    std::shared_ptr<CreatorNativeEditorTransitionPause> _transitionPause;
    std::optional<QList<CreatorIdeaTask>> _deferredTasks;

    QVBoxLayout *_column = nullptr;
    CreatorEditorToolbar *_toolbar = nullptr;
    CreatorEditorInsights *_insights = nullptr;
    CreatorEditorViewport *_surface = nullptr;
    SurfaceInputs _surfaceInputs{};
    QLabel *_status = nullptr;
    QPushButton *_statusAction = nullptr;
    bool _statusActionReloads = false;
    OrvelShownIcon _statusActionIcon;
    int _sessionListener = 0;
    int _controllerListener = 0;
    EditorDocumentController *_listenedController = nullptr;
};

} // namespace orvel
