#pragma once

#include "features/shared/document/document_stack_page.h"
#include "core/platform/app_lifecycle.h"
#include "core/utils/clock.h"
#include "domain/document/positions/editor_view_position.h"
#include "domain/models/note_link.h"
#include "domain/models/notes/notes_store_session.h"
#include "features/notes/history/notes_history_picker.h"
#include "features/shared/document/dialogs/creator_overview_data.h"
#include "features/notes/session/note_document_session.h"
#include "services/close/ui_delay.h"
#include "services/editor_transition/editor_transition_participant.h"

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
class CreatorRecoveryAvailability;
class CreatorResizableColumns;
class DesktopUrlLauncher;
class EditorTransitionCoordinator;
class EditorTransitionMembership;
class NoteDocumentTransitionPause;
class NotesStorePort;
class PlatformEditorClipboard;
class QtEditorClipboard;
class SaveFileDialog;
class WorkerPool;

// What the route host builds the page with.
struct NoteDocumentPageParameters {
    std::shared_ptr<NotesStorePort> store;
    NotesStoreSession binding;
    QString noteId;
    // The notes data revision when the host built the page; a change makes an open page check
    // the stored note again.
    qint64 dataRevision = 0;
    // False while the host shows the last binding during a reload, or after it failed.
    bool bindingReady = false;
    // Whether content ideas can be linked (the creator workspace is on).
    bool creatorEnabled = false;
    // The host's part: the notes data changed (the lists read again); open a linked record.
    std::function<void()> onDataChanged{};
    std::function<void(const NoteLinkOption &)> onOpenLinkTarget{};
};

struct NoteDocumentPageOptions {
    // The sessions the page opens take these (tests move their time by hand).
    NoteDocumentSessionOptions session{};
    // The debounce of position writes, and the pause that lets a refused save's notice be read
    // before a close goes on.
    UiDelay delay = eventLoopDelay;
    // What that pause counts from: the time the close's own flush took is part of it.
    Clock clock = systemClock;
    // Where exports are offered for saving; none uses the desktop's save dialog.
    SaveFileDialog *saveDialog = nullptr;
    // Opens the page of the content idea a note links to, from `context`; false when it could
    // not be opened. The window's page table gives it, since the content creation section owns
    // the idea pages and may be switched off.
    std::function<bool(QWidget *context, qint64 ideaId)> openContentIdea{};
};

// The screen on which one note is edited: it opens the note's session, shows one editor per
// column side by side, remembers the active column and where each column's view stood, flushes
// everything before it closes, before the window closes and whenever the application leaves the
// foreground, and takes part in the editor transitions around a restore or an account change.
// A transition that retires it leaves it showing a progress circle until its host replaces it.
//
// Everything runs on the UI thread. Work that waits (a frame, the position debounce) re-checks
// afterwards that the page, its session, its load generation and its target are still the ones
// it started with.
class NoteDocumentPage final : public DocumentStackPage {
public:
    NoteDocumentPage(NoteDocumentPageParameters parameters, NoteDocumentPageOptions options = {},
                     QWidget *parent = nullptr);
    ~NoteDocumentPage() override;

    const NoteDocumentPageParameters &parameters() const { return _parameters; }
    // New parameters from the host: the same note re-checks or loads; another note (or a binding
    // that is no longer ready) retires the open session into a recovery draft first.
    void setParameters(NoteDocumentPageParameters next);
    // The page's place in the window changed: it registers its save with the tab and joins the
    // window's transitions. Called by the host and on the first show.
    void dependenciesChanged() override;

    // Saves everything and writes the view position; false while busy or frozen, or when a
    // column could not save. A text that cannot be saved (a conflict, or a refusal of the store
    // that holds for that text) counts as secured once it is in the crash draft, so a note that
    // can never save does not hold its tab or window open for good. The tab and the window call
    // it before they close.
    bool flushForClose();
    // Whether the page may leave its stack now. A refusal starts the close flush; once it saved,
    // the page leaves by itself.
    bool requestPop() override;

    // The transition participant's freeze.
    std::shared_ptr<EditorTransitionPause> freeze();

    NoteDocumentSession *session() const { return _session.get(); }
    // Whether a read of the note is under way; without a session the page shows its progress.
    bool isLoading() const { return _loadsInFlight > 0; }
    int activeColumn() const { return _activeColumn; }
    bool isFrozen() const { return _frozen; }
    bool isRetired() const { return _retired; }
    // The editor of column `index` while it is on screen.
    CreatorNativeDocumentEditor *paneEditor(int index) const;
    CreatorNativeDocumentEditor *activeEditor() const override { return paneEditor(_activeColumn); }

    // The toolbar's commands (note_document_page_commands.cpp); each runs alone, and its dialog
    // applies nothing once the note, its binding or the page changed under it.
    void showExport();
    void showReplace();
    void showOverview();
    void showLinks();
    void setColumnCount(int count);

protected:
    void refreshShownState() override { _refresh(); }

private:
    friend class NoteDocumentTransitionPause;
    using SessionPtr = std::shared_ptr<NoteDocumentSession>;
    // What one load reads, for which note of which binding, and what it read.
    struct LoadTarget {
        std::shared_ptr<NotesStorePort> store;
        NotesStoreSession binding;
        QString noteId;
        qint64 dataRevision = 0;
        int generation = 0;
    };
    struct LoadedNote {
        NoteDocumentSessionReads reads;
        std::optional<Json> position;
    };

    // Loading (note_document_page.cpp).
    bool _canOpenCurrentBinding() const;
    void _requestLoad();
    void _load();
    static LoadedNote _readNote(const LoadTarget &target);
    void _finishLoad(const LoadTarget &target, std::optional<LoadedNote> loaded);
    WorkerPool &_workerPool();
    void _reload();
    void _history();
    void _previewHistory(const SessionPtr &session, const NotesHistoryChoice &choice,
                         const std::function<bool()> &currentOwner);
    void _finishHistory(const SessionPtr &session, bool restored);
    void _checkCurrent(const SessionPtr &session);
    void _installSession(SessionPtr next, const std::optional<Json> &storedPosition);
    void _disposeAfterFrame(SessionPtr session);
    void _changed();
    void _activeColumnChanged(const SessionPtr &session, int index);
    // Runs `step` on each editor on screen while the session stays the one shown; false at the
    // first step that fails or throws.
    bool _forEachMountedEditor(const SessionPtr &session,
                               const std::function<bool(CreatorNativeDocumentEditor &)> &step);
    bool _flushMountedEditors(const SessionPtr &session);
    // The save, or while a conflict or the store refuses it, the crash draft holding every
    // typed line.
    bool _secureMountedEditors(const SessionPtr &session);
    bool _keptInDraftWhileSavingIsRefused(const SessionPtr &session);
    // The registry's close flush: flushForClose, telling on the error line where a refused text
    // is kept, and answering a moment late when the refusal has only just come up, so the user
    // can read it before the tab or window goes.
    void _answerCloseFlush(const std::function<void(bool)> &done);
    // "Notu kaydet": the close flush, and a word on the line when the conflict refused it.
    void _saveNow();
    void _lifecycleChanged(AppLifecycleState state);
    void _listenTo(const SessionPtr &session);

    // Commands (note_document_page_commands.cpp).
    using CommandToken = std::shared_ptr<CreatorRecoveryAvailability>;
    bool _commandMayStart(bool checkComposition);
    CommandToken _startDialogCommand(bool invalidateOnConflict);
    CommandToken _beginCommand(bool invalidateOnConflict);
    void _finishCommand(const CommandToken &token);
    void _invalidateCommand();
    QList<CreatorOverviewColumn> _overviewColumns(const SessionPtr &session);
    void _revealOverviewTarget(const SessionPtr &session, const CommandToken &token,
                               const CreatorOverviewTarget &target);
    SaveFileDialog &_exportSaveDialog();

    // The screen (note_document_page_view.cpp).
    void _buildFrame();
    void _refresh();
    void _rebuildColumns();
    QWidget *_buildColumn(const SessionPtr &session, int index);

    // View positions (note_document_page_positions.cpp).
    bool _canPersistPosition(const SessionPtr &session) const;
    QStringList _liveColumnIds(const SessionPtr &session) const;
    void _captureMountedViewPositions(const SessionPtr &session);
    void _scheduleViewPositionWrite(const SessionPtr &session);
    void _writeViewPosition(const SessionPtr &session);
    void _invalidateViewPositionWrites();
    void _viewDetached(const SessionPtr &session, int index, const QString &columnId,
                       const EditorViewPosition &position);

    // Transitions (note_document_transition_pause.cpp).
    void _onTransitionAdmitted(const EditorTransitionMembership *membership);
    void _onTransitionGateChanged();
    void _transitionResumed(NoteDocumentTransitionPause &pause);
    void _transitionRetired(NoteDocumentTransitionPause &pause);
    bool _canReopenUnscopedRetarget(const NoteDocumentTransitionPause &pause) const;
    bool _retainedByPause(const SessionPtr &session) const;
    void _releaseCoordinator();

    NoteDocumentPageParameters _parameters;
    NoteDocumentPageOptions _options;

    SessionPtr _session;
    std::optional<QString> _error;
    int _loadGeneration = 0;
    int _sessionEpoch = 0;
    int _activeColumn = 0;
    bool _busy = false;
    int _loadsInFlight = 0;
    bool _loadRequested = false;
    bool _loadAgain = false;
    bool _retired = false;
    bool _frozen = false;
    bool _switchingColumn = false;
    bool _reopenRequired = false;
    bool _allowPop = false;
    bool _closing = false;
    std::map<QString, EditorViewPosition> _viewPositions;
    std::map<int, QPointer<CreatorNativeDocumentEditor>> _paneKeys;
    int _positionWriteGeneration = 0;
    int _revealGeneration = 0;
    CommandToken _command;
    bool _commandEndsOnConflict = false;
    QPointer<QWidget> _commandDialog;
    bool _linksOpen = false;
    std::unique_ptr<SaveFileDialog> _ownSaveDialog;
    std::unique_ptr<WorkerPool> _workers;

    std::shared_ptr<NoteDocumentTransitionPause> _pause;
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    int _coordinatorListener = 0;
    std::unique_ptr<EditorTransitionMembership> _membership;
    std::shared_ptr<EditorTransitionParticipant> _participant;
    // The one callback object the registry keeps for this page.
    std::shared_ptr<const std::function<void(std::function<void(bool)>)>> _closeFlush;

    int _sessionListener = 0;
    bool _rebuildScheduled = false;
    // Lets callbacks queued for a frame do nothing once the page is gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    // The screen.
    QPushButton *_back = nullptr;
    QLabel *_title = nullptr;
    QWidget *_toolbar = nullptr;
    QPushButton *_save = nullptr;
    QPushButton *_historyButton = nullptr;
    QPushButton *_linksButton = nullptr;
    QPushButton *_overviewButton = nullptr;
    QPushButton *_replaceButton = nullptr;
    QPushButton *_exportButton = nullptr;
    CreatorColumnCountPicker *_countPicker = nullptr;
    QLabel *_activeLabel = nullptr;
    QLabel *_errorLine = nullptr;
    QPushButton *_reopen = nullptr;
    QStackedWidget *_body = nullptr;
    QWidget *_progress = nullptr;
    QPushButton *_retry = nullptr;
    QLabel *_retiredText = nullptr;
    QWidget *_sessionBody = nullptr;
    QPushButton *_recoveryDrafts = nullptr;
    CreatorResizableColumns *_columns = nullptr;
    const NoteDocumentSession *_columnsSession = nullptr;
};

} // namespace orvel
