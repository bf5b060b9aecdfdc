#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/utils/json.h"
#include "domain/document/positions/editor_view_position.h"
#include "domain/models/creator/creator_idea_task.h"
#include "editor/session/creator_column_document.h"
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

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvel {

class CreatorColumnCountPicker;
class CreatorNativeDocumentEditor;
class CreatorNativeDocumentSession;
class CreatorResizableColumns;
class CreatorWorkspaceSessions;
class CreatorWorkspaceStore;
class CreatorWorkspaceTransitionPause;
class EditorTransitionCoordinator;
class EditorTransitionMembership;
class DesktopUrlLauncher;
class PlatformEditorClipboard;
class QtEditorClipboard;
class QtSaveFileDialog;
class WorkerPool;

struct CreatorDocumentWorkspaceParameters {
    qint64 ideaId = 0;
    QString title;
    // The idea's blocks as the host last read them.
    QList<CreatorIdeaTask> tasks;
    QHash<qint64, int> taskSeconds;
    // Stores the idea's whole block list; throws the command's failure.
    CreatorDocumentSave saveDocument;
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
};

// The document of one content idea as a row of resizable columns, one rich editor per column:
// a toolbar with the column count and the active column, the layout record of the idea
// ("layout:" and its id in the workspace store) written after every count, weight or column
// change with the token it was last read with, so that a layout changed on another device is
// never overwritten, and a flush that stores every column and the layout before the page, its
// tab or the window closes. UI thread only.
class CreatorDocumentWorkspace final : public QWidget {
public:
    // The space left and right of the columns.
    static constexpr int kWorkspaceMargin = 16;

    explicit CreatorDocumentWorkspace(CreatorDocumentWorkspaceParameters parameters, QWidget *parent = nullptr);
    ~CreatorDocumentWorkspace() override;

    // Stores every column and the layout; false when something could not be stored or the
    // shown layout is stale (the layout error line then asks for a reload).
    bool flush();
    // Whether the page may leave now; a refusal flushes, and a successful flush lets it go.
    bool requestPop();

    // What the toolbar and the column tabs do.
    void setColumnCount(int count);
    void selectActiveColumn(int index);
    void setColumnWeights(const QList<double> &weights);
    // Reads the stored layout and rebuilds the columns over it (the button "Düzeni yükle").
    void reloadLayout();
    // Opens the export dialog over every column as it is on screen; refused while a word is
    // still being composed in one of them.
    void showExport();
    // The transition participant's freeze.
    std::shared_ptr<EditorTransitionPause> freeze();
    // The workspace's place in the window changed: it registers its flush with the tab and
    // joins the window's transitions. Called on the first show.
    void dependenciesChanged();
    bool isFrozen() const { return _frozen; }

    int activeColumn() const { return _activeColumn; }
    const QList<double> &columnWeights() const { return _columnWeights; }
    const std::optional<QString> &layoutMessage() const { return _layoutMessage; }
    CreatorColumnDocument *document() const;
    CreatorResizableColumns *columns() const { return _columns; }
    CreatorNativeDocumentEditor *paneEditor(int index) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class CreatorWorkspaceTransitionPause;

    // The state (creator_document_workspace.cpp).
    void _initialize();
    void _closeSessions();
    // New column sessions over the stored tasks and layout; the old ones close after the frame.
    void _rebuildFromDatabase();
    void _persistLayout();
    bool _flushEditors();
    void _sessionChanged();

    // Transitions (creator_document_workspace_transitions.cpp).
    void _transitionResumed();
    void _leaveFrozenTransition(const std::shared_ptr<CreatorWorkspaceTransitionPause> &pause);
    void _releaseCoordinator();

    void _lifecycleChanged(AppLifecycleState state);

    // The screen (creator_document_workspace_view.cpp).
    void _buildFrame();
    void _refresh();
    void _rebuildColumns();
    QWidget *_buildColumn(int index);

    CreatorDocumentWorkspaceParameters _parameters;
    std::unique_ptr<CreatorWorkspaceSessions> _sessions;
    std::optional<Json> _storedLayout;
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
    bool _layoutStale = false;
    std::optional<QString> _layoutMessage;
    std::optional<QString> _loadError;
    bool _refreshScheduled = false;
    std::shared_ptr<const std::function<void(std::function<void(bool)>)>> _pendingFlush;
    bool _dependenciesKnown = false;
    bool _frozen = false;
    bool _retired = false;
    std::shared_ptr<CreatorWorkspaceTransitionPause> _pause;
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    std::unique_ptr<EditorTransitionMembership> _membership;
    int _coordinatorListener = 0;
    std::shared_ptr<EditorTransitionParticipant> _participant;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    std::unique_ptr<QtEditorClipboard> _clipboardChannel;
    std::unique_ptr<PlatformEditorClipboard> _clipboard;
    std::unique_ptr<DesktopUrlLauncher> _linkLauncher;
    std::unique_ptr<QtSaveFileDialog> _saveDialog;
    std::unique_ptr<WorkerPool> _workers;

    QPushButton *_back = nullptr;
    QWidget *_toolbar = nullptr;
    CreatorColumnCountPicker *_countPicker = nullptr;
    QLabel *_activeLabel = nullptr;
    QPushButton *_export = nullptr;
    QWidget *_layoutLine = nullptr;
    QLabel *_layoutText = nullptr;
    QStackedWidget *_body = nullptr;
    QPushButton *_loadRetry = nullptr;
    QWidget *_columnsHost = nullptr;
    CreatorResizableColumns *_columns = nullptr;
};

} // namespace orvel
