#pragma once

#include "core/utils/change_notifier.h"
#include "core/utils/clock.h"
#include "domain/repositories/notes_store_port.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/viewport/editor_viewport_memory.h"
#include "features/notes/session/note_column_editor.h"
#include "services/close/ui_delay.h"
#include "services/notes/note_draft_journal.h"

#include <QHash>
#include <QList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class NoteEditingPane;

// What a session takes from its surroundings; tests move time and hand out ids themselves.
struct NoteDocumentSessionOptions {
    UiDelay delay = eventLoopDelay;
    // The creation time of new rows.
    Clock clock = systemClock;
    // Ids of new blocks and columns; by default random UUIDs.
    std::function<QString()> newId = nullptr;
};

// What opening a note reads from the store: the note, a draft session bound for it and its
// newest unacknowledged draft. Read on any thread, off the window's as the page does.
struct NoteDocumentSessionReads {
    NoteDocument document;
    NoteDraftSession draftSession;
    std::vector<NoteDraftSummary> recoveryDrafts;
};

// One open note while its page shows it: the columns, one editor per opened column, and the
// way every keystroke becomes durable. Each content change is staged as the crash draft
// first (the journal writes it 150 ms after the last change) and saved into the note 550 ms
// after the last change against the revision the session last saw; the store's answer is
// checked before the draft is acknowledged. A newer stored version is a conflict that stops
// saving for good while the typed text keeps going into the draft. Everything runs on the UI
// thread: a save is one call, and a request made while one runs is taken up by it.
class NoteDocumentSession : public ChangeNotifier {
public:
    static constexpr std::chrono::milliseconds autosaveDelay{550};
    static constexpr int maxColumnCount = 30840;

    // Runs once no view shows the columns a count change removed; disposes what they held.
    using RemovedColumnsDisposer = std::function<void()>;

    // Reads the note, binds a draft session for it (refused for a trashed note) and lists
    // its newest unacknowledged draft; every failure of these reaches the caller.
    static NoteDocumentSessionReads read(const NotesStoreSession &storeSession, const QString &noteId,
                                         NotesStorePort &store);
    // read, then the session over what it read.
    static std::unique_ptr<NoteDocumentSession> open(const NotesStoreSession &storeSession, const QString &noteId,
                                                     NotesStorePort &store, NoteDocumentSessionOptions options = {});
    NoteDocumentSession(NotesStoreSession storeSession, NoteDocumentSessionReads reads, NotesStorePort &store,
                        NoteDocumentSessionOptions options = {});
    NoteDocumentSession(NotesStoreSession storeSession, NoteDocument document, NoteDraftSession draftSession,
                        std::vector<NoteDraftSummary> recoveryDrafts, NotesStorePort &store,
                        NoteDocumentSessionOptions options = {});
    ~NoteDocumentSession() override;

    // StateError "Not editörü kapalı." once disposed or retired; RangeError outside columns.
    NoteColumnEditor &columnAt(int index);
    NoteEditingPane &paneAt(int index);
    EditorViewportMemory &memoryAt(int index);
    EditorPendingTableDraftStore &pendingTableDraftsAt(int index);

    // Saves now; true when everything is saved, acknowledged and free of conflict.
    bool flush(bool allowComposing = false);
    // A stored version of this note read elsewhere; a newer one is a conflict.
    void receive(const NoteDocument &document);
    // Nothing saves while a conflict stands or the store refuses the text for good: writes
    // what is unsaved into the crash draft now; true when the draft holds all of it, or when
    // the session holds just the text it read, which needs no draft (neither refusal, pending
    // table edits or a failed write give false).
    bool keepInDraftWhileSavingIsRefused();
    void finishComposing(int index);
    // What a save would write, and the crash draft's content (pending table edits included).
    TextDocumentContent capture();
    TextDocumentContent captureRecovery();

    // Column layout (note_document_session_layout.cpp).
    QList<double> weights() const { return _weights; }
    // ArgumentError "Not sütun genişlikleri geçersiz." for a wrong length or a weight that
    // is not finite and above 0; ignored while paused.
    void setWeights(const QList<double> &weights);
    // True when the new layout is in place and saved; false with the reason in
    // errorMessage. `onRemoved` receives the disposer of the removed columns.
    bool setColumnCount(int count, const std::function<void(RemovedColumnsDisposer)> &onRemoved = {});

    // Pauses and retirement (note_document_session_pauses.cpp). The pauses throw StateError.
    void pauseForRecovery();
    void pauseForHistory();
    bool checkpointForTransition();
    bool retireAfterTransitionCheckpoint();
    void resumeAfterCancelledRecovery();
    bool retireForRecovery();

    // Writes what is unsaved into the crash draft one last time and releases everything.
    void dispose() override;

    NotesStorePort &store() { return _store; }
    const NotesStoreSession &storeSession() const { return _storeSession; }
    NoteDraftJournal &draftJournal() { return *_journal; }
    const std::vector<NoteDraftSummary> &recoveryDrafts() const { return _recoveryDrafts; }
    const NoteDocument &storedDocument() const { return _stored; }
    const QList<TextDocumentColumn> &columns() const { return _columns; }
    std::map<QString, EditorDocumentController *> openedControllers() const;
    int openedColumnCount() const { return int(_editors.size()); }

    bool isComposing() const;
    bool hasUnacceptedTableDrafts() const;
    bool hasUnsavedChanges() const;
    std::optional<QString> errorMessage() const;
    bool hasConflict() const { return _conflict; }
    // Set when the store refused to save the text as it stands, for a reason that holds for
    // that very text (it is too large for the note's sync payload, or invalid): what the user
    // reads, the reason and where the text is kept. Saving waits for the next change instead
    // of trying the same text again.
    const std::optional<QString> &saveRefusal() const { return _refusal; }
    bool isSaving() const { return _saving; }
    bool isRetired() const { return _retired; }
    bool isPaused() const { return _paused; }

private:
    struct InputGuard {
        const EditorDocumentController *controller;
        int inputGeneration;
        int revision;
    };
    // What a transition checkpoint saw when it began.
    struct TransitionGuard {
        QStringList columnIds;
        std::map<QString, InputGuard> inputs;
    };
    // What a count change took out of the session, until its disposer runs.
    struct RemovedColumns {
        std::vector<std::unique_ptr<NoteEditingPane>> panes;
        std::vector<std::unique_ptr<NoteColumnEditor>> editors;
        std::vector<std::unique_ptr<EditorPendingTableDraftStore>> tableStores;
        // Kept until the disposer runs: the views that still show a removed column write into it
        // as they go.
        std::vector<std::unique_ptr<EditorViewportMemory>> memories;
    };

    void _requireOpen() const;
    int _checkedIndex(int index) const;
    void _openColumn(const QString &columnId, const TextDocumentColumn &column);
    EditorPendingTableDraftStore &_tableStoreFor(const QString &columnId);
    void _onControllerChanged(const QString &columnId);
    void _onTableDraftsChanged(const QString &columnId);
    bool _hasPendingTableDrafts() const;
    QStringList _columnIds() const;

    // Stages the crash draft; false, with the error text set, when that failed.
    bool _stageRecovery();
    // Stages and writes the crash draft, and acknowledges it when it holds nothing the
    // saved note lacks, so an untouched note leaves no draft to recover.
    bool _writeRecoveryDraft();
    // Pending table edits, or text or column widths other than the stored note's.
    bool _holdsTextTheStoreLacks();
    bool _flushRecoveryDraft();
    bool _journalHasCaughtUp() const;
    bool _journalIsBehind() const;

    // Content or widths changed: a save is due, and may succeed where the last text was refused.
    void _markDirty();
    void _cancelAutosave() { ++_autosaveGeneration; }
    void _armAutosave();
    // Cancels the pending save and arms a new one when saving may run.
    void _rearmAutosave();
    void _notify();

    // The save drain (note_document_session_drain.cpp); `guard` makes it a transition
    // checkpoint.
    bool _drain(bool allowComposing, const TransitionGuard *guard);
    bool _drainSteps(const TransitionGuard *guard);
    bool _stageAndWriteForDrain(const TransitionGuard *guard);
    bool _mayContinue(const TransitionGuard *guard) const;
    // The store's save; a refusal that holds for `content` itself is kept as the refusal.
    NoteDocument _saveContent(const TextDocumentContent &content);
    void _onDrainFailure();
    bool _tableDraftsBlock(const TransitionGuard *guard) const;

    // Pauses (note_document_session_pauses.cpp).
    void _pause(bool recovery);
    void _completePause();
    void _completeAwaitedPause();
    bool _checkpointMayBegin() const;
    bool _checkpointMayContinue(const TransitionGuard &guard) const;
    std::optional<TransitionGuard> _takeTransitionGuard() const;

    // Layout (note_document_session_layout.cpp).
    bool _layoutError(const QString &text);
    bool _changeColumnCount(int count, const std::function<void(RemovedColumnsDisposer)> &onRemoved);
    void _detachRemovedColumns(int count, RemovedColumns &removed);
    void _handOutDisposer(RemovedColumns removed, const std::function<void(RemovedColumnsDisposer)> &onRemoved);
    static void _disposeRemoved(RemovedColumns &removed);
    void _checkWireBudget(const TextDocumentContent &content) const;
    QString _newId() const;

    NotesStorePort &_store;
    NotesStoreSession _storeSession;
    NoteDocumentSessionOptions _options;
    std::unique_ptr<NoteDraftJournal> _journal;
    int _journalListener = 0;
    std::vector<NoteDraftSummary> _recoveryDrafts;
    NoteDocument _stored;
    // Checks each crash draft against the one before it, so a keystroke checks its block.
    IncrementalTextDocumentContent _recoveryContent;
    QList<TextDocumentColumn> _columns;
    QList<double> _weights;
    std::map<QString, std::unique_ptr<NoteColumnEditor>> _editors;
    QHash<QString, int> _seenRevisions;
    QHash<QString, int> _editorListeners;
    std::map<QString, std::unique_ptr<EditorViewportMemory>> _memories;
    std::map<int, std::unique_ptr<NoteEditingPane>> _panes;
    std::map<QString, std::unique_ptr<EditorPendingTableDraftStore>> _tableStores;
    QHash<QString, int> _tableListeners;
    std::map<int, RemovedColumns> _removed;
    int _nextRemoved = 1;

    // Lets a timer or disposer that outlives the session do nothing.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
    quint64 _autosaveGeneration = 0;
    bool _draining = false;
    bool _drainAllowsComposing = false;
    std::optional<NoteDocument> _deferredIncoming;
    bool _dirty = false;
    bool _saving = false;
    bool _conflict = false;
    std::optional<QString> _refusal;
    std::optional<QString> _errorText;

    bool _retired = false;
    bool _paused = false;
    bool _pauseCheckpointed = false;
    bool _transitionCheckpointed = false;
    bool _retiredForGood = false;
    bool _pausing = false;
    // A pause asked for while a save ran completes once the save is answered.
    bool _pauseAwaitsDrain = false;
    bool _pauseIsRecovery = true;

    bool _layoutBusy = false;
    bool _layoutSaveBlocked = false;
};

} // namespace orvel
