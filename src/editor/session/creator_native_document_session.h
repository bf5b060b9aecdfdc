#pragma once

#include "core/utils/clock.h"
#include "editor/controller/editor_row.h"
#include "editor/session/creator_column_document.h"
#include "editor/session/creator_session_recovery_rows.h"
#include "editor/session/document_editing_session.h"
#include "editor/session/editor_session_delay.h"

#include <QList>
#include <chrono>
#include <memory>
#include <optional>

namespace orvel {

// One open column of a creator document: its controller, view memory and refused table-cell
// drafts. Saves the column 550 ms after the last change, one save at a time, checks that the
// stored answer maps one to one onto the rows sent before it hands new ids to the controller,
// and keeps the local text in a conflict when the stored column changes elsewhere while edits
// are pending. UI thread only.
class CreatorNativeDocumentSession final : public DocumentEditingSession {
public:
    static constexpr std::chrono::milliseconds kSaveDelay{550};

    CreatorNativeDocumentSession(CreatorDocumentSave save, const QList<CreatorIdeaTask> &tasks,
                                 EditorSessionDelay delay = editorEventLoopDelay, Clock clock = systemClock);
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

    // The column's tasks as last stored or loaded.
    const QList<CreatorIdeaTask> &persistedTasks() const { return _persistedTasks; }
    // The column's tasks as now stored: loaded at once when nothing local is pending,
    // otherwise kept aside and the session enters its conflict.
    void receiveTasks(const QList<CreatorIdeaTask> &tasks);
    // Drops the local edits and loads the stored state kept aside.
    void discardAndReload();

    // What a recovery copy records: the rows with every retained table draft laid over them,
    // and the persisted tasks those rows refer to. StateError with the Turkish reason when a
    // draft or an identity cannot be placed.
    EditorRowList recoveryRows() const;
    QList<CreatorIdeaTask> recoveryPersistedTasks() const;

    // Transition hooks: pause (no autosave, waits for nothing since saves are calls), a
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

    static QString _serializeContent(const QList<CreatorIdeaDocumentBlock> &blocks, bool withIds);
    void _setBaselineContent(const QList<CreatorIdeaDocumentBlock> &blocks);
    void _changed();
    void _armSaveTimer();
    void _cancelSaveTimer() { ++_saveTimerGeneration; }
    bool _flush(bool allowComposing, std::optional<Transition> transition = std::nullopt);
    bool _drain();
    // False when the loop ends: a failed save or a disposed session.
    bool _saveOnce(const QList<CreatorIdeaDocumentBlock> &blocks);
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
    CreatorDocumentSave _save;
    EditorSessionDelay _delay;
    QList<CreatorIdeaTask> _persistedTasks;
    QString _baselineSignature;
    QString _baselineContent;
    QString _baselineContentWithoutIds;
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
