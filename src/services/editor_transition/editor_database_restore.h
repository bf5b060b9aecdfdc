#pragma once

#include "services/editor_transition/editor_transition_coordinator.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvel {

class AppDatabase;
class DatabaseRestoreObservation;
class WorkerPool;

// A pause of the account's sync runs for as long as a restore needs the database alone.
class TransitionSyncPause {
public:
    virtual ~TransitionSyncPause() = default;
    // Done once the sync runs that were in progress have stopped.
    virtual UiFuture<void> joined() = 0;
    // Lets sync runs start again; a second call does nothing.
    virtual void release() = 0;
};
using TransitionSyncPauseStarter = std::function<std::shared_ptr<TransitionSyncPause>()>;

// Stops the focus timer, committing a running session first.
using StopTimerOperation = std::function<UiFuture<void>()>;

// What the settings page's backup restore calls.
class EditorDatabaseRestorePort {
public:
    virtual ~EditorDatabaseRestorePort() = default;
    // The binding the open editors have now; captured before the file is chosen.
    virtual EditorTransitionBinding captureExpectation() = 0;
    // Replaces the database with the backup at `backupPath` under an editor transition; the
    // value is true when the backup is live, false when it was refused with the old database
    // verifiably in place.
    virtual UiFuture<EditorTransitionResult<bool>> restore(StopTimerOperation stopTimer,
                                                           EditorTransitionBinding expected,
                                                           QString backupPath) = 0;
};

// Runs a backup restore as an editor transition: every open editor has checkpointed its work
// before the file is replaced and is retired afterwards, sync is paused for the whole span
// (a stay in recoveryRequired included), the focus timer is stopped, and what the database
// layer observed decides whether the old editors resume, are replaced, or need a recovery.
//
// Made with std::make_shared: a restore keeps its object alive until it has ended.
class EditorDatabaseRestore final : public EditorDatabaseRestorePort,
                                    public std::enable_shared_from_this<EditorDatabaseRestore> {
public:
    // `pauseSync` is given only when sync runs in this process.
    EditorDatabaseRestore(AppDatabase &database, std::shared_ptr<EditorTransitionCoordinator> coordinator,
                          WorkerPool &workers, TransitionSyncPauseStarter pauseSync = {});

    EditorTransitionBinding captureExpectation() override;
    UiFuture<EditorTransitionResult<bool>> restore(StopTimerOperation stopTimer, EditorTransitionBinding expected,
                                                   QString backupPath) override;

private:
    using Observation = std::shared_ptr<DatabaseRestoreObservation>;

    UiFuture<EditorTransitionBinding> _readBinding(std::shared_ptr<TransitionSyncPause> pause, Observation observation);
    UiFuture<bool> _replace(EditorTransitionCommitContext context, StopTimerOperation stopTimer,
                            EditorTransitionBinding expected, QString backupPath, Observation observation);
    UiFuture<EditorTransitionRecoveryDecision> _decide(EditorTransitionBinding expected, Observation observation);

    AppDatabase &_database;
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    WorkerPool &_workers;
    TransitionSyncPauseStarter _pauseSync;
};

// The text the user reads after a restore.
QString editorRestoreMessage(const EditorTransitionResult<bool> &result);

} // namespace orvel
