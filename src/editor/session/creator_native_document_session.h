#pragma once

#include "core/utils/clock.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_row.h"
#include "editor/session/creator_column_document.h"
#include "editor/session/creator_session_baseline.h"
#include "editor/session/creator_session_recovery_rows.h"
#include "editor/session/document_editing_session.h"
#include "editor/session/editor_session_delay.h"
#include "editor/session/editor_session_worker.h"

#include <QList>
#include <chrono>
#include <memory>
#include <optional>

namespace orvel {

class SharedWrite;

// One open column of a creator document: its controller, view memory and refused table-cell
// drafts. Saves the column 550 ms after the last change, one save at a time, checks that the
// stored answer maps one to one onto the rows sent before it hands new ids to the controller,
// and keeps the local text in a conflict when the stored column changes elsewhere while edits
// are pending. The autosave's write and its checks run on the worker: the UI thread takes a
// copy of the blocks and, later, the answer; typing goes on meanwhile, and a save asked for
// while one runs waits for it. A flush, a pause and a dispose see the running save through
// before they go on. UI thread only.
class CreatorNativeDocumentSession final : public DocumentEditingSession {
public:
    static constexpr std::chrono::milliseconds kSaveDelay{550};

    // What a session makes of its tasks before it can start: the controller over them and the
    // state its saves compare with, whose texts are made when first asked for (baselineWarmup
    // makes them ahead). Made by `prepare` on any thread, taken by one session.
    struct Opening {
        QList<CreatorIdeaTask> tasks;
        std::unique_ptr<EditorDocumentController> document;
        std::shared_ptr<const CreatorSessionBaseline> baseline;
    };
    // A long column's opening can be made on a worker: it reads nothing but `tasks`.
    static Opening prepare(const QList<CreatorIdeaTask> &tasks, Clock clock = systemClock);

    CreatorNativeDocumentSession(CreatorColumnSave save, const QList<CreatorIdeaTask> &tasks,
                                 EditorSessionDelay delay = editorEventLoopDelay, Clock clock = systemClock,
                                 EditorSessionWorker worker = editorInlineWorker);
    CreatorNativeDocumentSession(CreatorColumnSave save, Opening opening, EditorSessionDelay delay = editorEventLoopDelay,
                                 EditorSessionWorker worker = editorInlineWorker);
    ~CreatorNativeDocumentSession() override;

    EditorDocumentController &document() override { return *_document; }
    EditorViewportMemory &viewportMemory() override { return *_viewportMemory; }
    EditorPendingTableDraftStore &pendingTableDrafts() override { return *_pendingTableDrafts; }
    bool hasConflict() const override { return _hasConflict; }
    std::optional<QString> errorMessage() const override { return _errorMessage; }
    bool isSaving() const override { return _isSaving; }
    bool hasUnsavedChanges() const override;
    bool hasAttachedView() const override { return _hasAttachedView; }
    void setHasAttachedView(bool attached) override { _hasAttachedView = attached; }
    bool flush(bool allowComposing = false) override { return _flush(allowComposing); }
    void finishComposing() override;

    // Makes the texts the next save and stored list are compared with, on any thread: run on a
    // worker once the column shows, so that neither has to make them on the window's thread.
    std::function<void()> baselineWarmup() const
    {
        return [baseline = _baseline] { baseline->warm(); };
    }

    // The column's tasks as last stored or loaded.
    const QList<CreatorIdeaTask> &persistedTasks() const { return _persistedTasks; }
    // The column's tasks as now stored: loaded at once when nothing local is pending,
    // otherwise kept aside and the session enters its conflict.
    void receiveTasks(const QList<CreatorIdeaTask> &tasks);
    // The same with the tasks' snapshot text made already.
    void receiveTasks(const QList<CreatorIdeaTask> &tasks, QString signature);
    // Drops the local edits and loads the stored state kept aside.
    void discardAndReload();

    // What a recovery copy records: the rows with every retained table draft laid over them,
    // and the persisted tasks those rows refer to. StateError with the Turkish reason when a
    // draft or an identity cannot be placed.
    EditorRowList recoveryRows() const;
    QList<CreatorIdeaTask> recoveryPersistedTasks() const;

    // The autosave's write still running on the worker, if any, ends and its answer is taken in.
    void settleRunningSave();
    // Transition hooks: pause (no autosave; a running save is seen through first), a
    // checkpoint that stores the column exactly as shown, then resume or retire.
    void pauseForRecovery();
    bool checkpointForTransition();
    bool hasUncheckpointedChanges() const;
    void resumeAfterRecovery();
    // StateError "Kurtarma için kayıt kuyruğu durmadı." unless paused with no save running.
    void retireAfterRecovery();
    bool isRetired() const { return _retired; }

    void dispose() override;

private:
    struct Transition {
        int generation;
        int inputEpoch;
    };
    struct SaveOutcome;
    // A save begun, until its answer is taken in.
    struct PendingSave {
        std::shared_ptr<SharedWrite> write;
        std::shared_ptr<SaveOutcome> outcome;
        std::function<void(bool)> finish;
        QList<CreatorIdeaDocumentBlock> blocks;
        QList<CreatorIdeaTask> expected;
        std::shared_ptr<const CreatorSessionBaseline> baselineBefore;
    };

    void _changed();
    void _armSaveTimer();
    void _cancelSaveTimer() { ++_saveTimerGeneration; }
    bool _flush(bool allowComposing, std::optional<Transition> transition = std::nullopt);
    bool _drain();
    // The timer's save, handed to the worker.
    void _autosave();
    // Copies what the save needs and begins it; false when it could not begin.
    bool _beginSave(const QList<CreatorIdeaDocumentBlock> &blocks);
    // Waits for the save begun, takes its answer in; false when a drain must stop: a failed
    // save or a disposed session.
    bool _completeSave();
    void _workerAnswered(const std::shared_ptr<SharedWrite> &write);
    void _acceptSaved(const PendingSave &pending);
    void _saveFailed(const std::exception &error);
    bool _canCheckpointTransition(int generation, int inputEpoch, bool requireNoDrain) const;
    bool _drainMayContinue() const;
    bool _draftsAreAccepted() const;
    void _loadIncoming();
    bool _hasDifferentDeferredIncoming() const;
    void _receiveDeferredAgain();
    void _notify();

    std::unique_ptr<EditorDocumentController> _document;
    std::unique_ptr<EditorPendingTableDraftStore> _pendingTableDrafts;
    std::unique_ptr<EditorViewportMemory> _viewportMemory;
    bool _hasAttachedView = false;
    CreatorColumnSave _save;
    EditorSessionDelay _delay;
    EditorSessionWorker _worker;
    std::optional<PendingSave> _inFlight;
    // The timer ran out while a save was running: the next one begins once it ends.
    bool _saveWaiting = false;
    QList<CreatorIdeaTask> _persistedTasks;
    std::shared_ptr<const CreatorSessionBaseline> _baseline;
    int _observedRevision = 0;
    std::optional<QList<CreatorIdeaTask>> _deferredIncoming;
    std::optional<QString> _deferredIncomingSignature;
    quint64 _saveTimerGeneration = 0;
    bool _draining = false;
    bool _drainAllowsComposing = false;
    std::optional<Transition> _drainTransition;
    int _recoveryPauseGeneration = 0;
    std::optional<int> _quiescentPauseGeneration;
    bool _dirty = false;
    bool _isSaving = false;
    bool _hasConflict = false;
    bool _applyingPersistence = false;
    bool _pausedForRecovery = false;
    bool _retired = false;
    std::optional<QString> _errorMessage;
    CreatorRecoveryIdentities _recoveryIdentities;
    int _documentListener = 0;
    int _draftListener = 0;
    // Outlives nothing: a timer that fires after the session is gone finds it expired.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

} // namespace orvel
