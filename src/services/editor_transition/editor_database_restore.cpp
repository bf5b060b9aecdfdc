/*
 * Replaces the database with a backup inside a transition run by the coordinator. A restore starts
 * the optional sync pause, then gives the coordinator callbacks that replace the database, read
 * its binding, rebind the editors and decide on recovery. They share one observation, which is
 * also passed to the database jobs, so later steps judge by its outcome and receipt and not by an
 * exception alone. A releaser keeps sync paused until the coordinator is idle again.
 */
#include "services/editor_transition/editor_database_restore.h"

#include "core/database/handle/app_database.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/errors/errors.h"
#include "services/editor_transition/worker_future.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The outcome alone is not proof enough: both callers also compare the current binding with the
// expected one before they rely on it.
bool oldDatabaseInPlace(DatabaseRestoreOutcome outcome)
{
    return outcome == DatabaseRestoreOutcome::previousUnchanged || outcome == DatabaseRestoreOutcome::previousRestored;
}

// An observation without a receipt counts as a mismatch.
bool matchesReceipt(const EditorTransitionBinding &binding, const DatabaseRestoreObservation &observation)
{
    const auto receipt = observation.receipt();
    return receipt && binding.matches(*receipt);
}

// The job holds the database by reference, so the database must outlive it; the path is copied and
// the observation shared, because the job runs on another thread.
std::function<void()> restoreJob(AppDatabase &database, const QString &backupPath,
                                 const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    return [&database, backupPath, observation] { database.restoreFromBackup(backupPath, observation); };
}

std::function<void()> recoveryJob(AppDatabase &database, const std::shared_ptr<DatabaseRestoreObservation> &observation)
{
    return [&database, observation] { database.recoverFailedRestore(observation); };
}

// Releases the sync pause once the coordinator is back at idle, and only then: a restore that
// ends in recoveryRequired keeps sync away until a retry settles it.
class SyncReleaser {
public:
    SyncReleaser(std::shared_ptr<EditorTransitionCoordinator> coordinator, std::shared_ptr<TransitionSyncPause> pause)
        : _coordinator(std::move(coordinator)), _pause(std::move(pause))
    {
    }
    void listen(const std::shared_ptr<SyncReleaser> &self)
    {
        // The listener holds only a weak pointer, so the coordinator does not own the releaser.
        // Ownership sits in `_self`, which releaseIfIdle can drop.
        _listener = _coordinator->addListener([weak = std::weak_ptr<SyncReleaser>(self)] {
            if (const auto releaser = weak.lock())
                releaser->releaseIfIdle();
        });
        _self = self; // kept alive by its own listener until it releases
    }
    void releaseIfIdle()
    {
        // Reached from both the listener and releasingSync, in either order; the flag lets only
        // the first call at idle release the pause.
        if (_released || _coordinator->phase() != EditorTransitionPhase::idle)
            return;
        // Set before the calls below, so a nested call returns at once.
        _released = true;
        _coordinator->removeListener(_listener);
        _pause->release();
        // Ends the self-ownership. It stays last because it may drop the final reference, after
        // which no member may be used.
        _self.reset();
    }

private:
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    std::shared_ptr<TransitionSyncPause> _pause;
    std::shared_ptr<SyncReleaser> _self;
    int _listener = 0;
    bool _released = false;
};

// Checks the phase once more when the run ends, so the release does not hang on a listener call.
// If the phase is then recoveryRequired, the pause stays and the listener releases it later. The
// parameters are taken by value because the coroutine uses them after its caller has returned.
UiFuture<EditorTransitionResult<bool>> releasingSync(UiFuture<EditorTransitionResult<bool>> result,
                                                     std::shared_ptr<SyncReleaser> releaser)
{
    EditorTransitionResult<bool> outcome = co_await result;
    if (releaser)
        releaser->releaseIfIdle();
    co_return outcome;
}

} // namespace

EditorDatabaseRestore::EditorDatabaseRestore(AppDatabase &database,
                                             std::shared_ptr<EditorTransitionCoordinator> coordinator,
                                             WorkerPool &workers, TransitionSyncPauseStarter pauseSync)
    : _database(database), _coordinator(std::move(coordinator)), _workers(workers), _pauseSync(std::move(pauseSync))
{
}

EditorTransitionBinding EditorDatabaseRestore::captureExpectation() { return readEditorTransitionBinding(_database); }

UiFuture<EditorTransitionResult<bool>> EditorDatabaseRestore::restore(StopTimerOperation stopTimer,
                                                                      EditorTransitionBinding expected,
                                                                      QString backupPath)
{
    // Refused before sync is paused, so a call during another transition leaves neither a pause
    // nor a listener behind.
    if (_coordinator->phase() != EditorTransitionPhase::idle)
        return UiFuture<EditorTransitionResult<bool>>::ready({EditorTransitionStatus::busy, std::nullopt});
    std::shared_ptr<TransitionSyncPause> pause;
    std::shared_ptr<SyncReleaser> releaser;
    if (_pauseSync) {
        pause = _pauseSync();
        releaser = std::make_shared<SyncReleaser>(_coordinator, pause);
        // Registered before the run starts, so that a return to idle cannot be missed.
        releaser->listen(releaser);
    }
    const auto observation = std::make_shared<DatabaseRestoreObservation>();
    // The callbacks capture this pointer, which keeps the object alive for as long as the
    // coordinator holds them.
    const std::shared_ptr<EditorDatabaseRestore> self = shared_from_this();
    auto result = _coordinator->run<bool>(
        [self, stopTimer, expected, backupPath, observation](EditorTransitionCommitContext context) {
            return self->_replace(std::move(context), stopTimer, expected, backupPath, observation);
        },
        [self, pause, observation] { return self->_readBinding(pause, observation); },
        // The retired editors are replaced by the views, which build new ones for the new
        // database generation.
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [self, expected, observation] { return self->_decide(expected, observation); });
    return releasingSync(std::move(result), std::move(releaser));
}

UiFuture<EditorTransitionBinding> EditorDatabaseRestore::_readBinding(std::shared_ptr<TransitionSyncPause> pause,
                                                                      Observation observation)
{
    // Sync runs still in progress could change the account data, so the binding is read only after
    // they have stopped.
    if (pause)
        co_await pause->joined();
    EditorTransitionBinding binding = captureExpectation();
    // A restored database must still carry the identity in its receipt. If it does not, something
    // changed it since, and throwing keeps that binding from being handed on.
    if (observation->outcome() == DatabaseRestoreOutcome::restored && !matchesReceipt(binding, *observation))
        throw StateError(u"Geri yüklenen kurulum başka bir işlemde değişti."_s);
    co_return binding;
}

UiFuture<bool> EditorDatabaseRestore::_replace(EditorTransitionCommitContext context, StopTimerOperation stopTimer,
                                               EditorTransitionBinding expected, QString backupPath,
                                               Observation observation)
{
    // Checked before the timer is touched, so a request made for an outdated binding leaves a
    // running session alone.
    if (captureExpectation() != expected)
        co_return false;
    co_await stopTimer();
    // Checked again because other work can run during the await, and stopping the timer may commit
    // a session.
    if (captureExpectation() != expected)
        co_return false;
    // Marked before the job is handed to a worker, so no replacement can start unmarked; both
    // refusals above return without the mark.
    context.markMutationDispatched();
    std::exception_ptr failure;
    try {
        const UiFuture<void> restoring = runOffUiThread(_workers, restoreJob(_database, backupPath, observation));
        co_await restoring;
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure becomes a plain refusal only when the outcome and the binding agree that the old
    // database is live. With previousRestored but a generation of 5 where 4 was expected, the
    // error is passed on instead.
    if (oldDatabaseInPlace(observation->outcome()) && captureExpectation() == expected)
        co_return false;
    std::rethrow_exception(failure);
}

UiFuture<EditorTransitionRecoveryDecision> EditorDatabaseRestore::_decide(EditorTransitionBinding expected,
                                                                          Observation observation)
{
    // Only an uncertain outcome needs the recovery job, which runs on a worker like the restore
    // itself. If it throws, the exception leaves through the returned future and no decision is
    // made.
    if (observation->outcome() == DatabaseRestoreOutcome::uncertain) {
        const UiFuture<void> recovering = runOffUiThread(_workers, recoveryJob(_database, observation));
        co_await recovering;
    }
    // Read afresh, because the recovery job was given the same observation and may have settled
    // it. If the outcome is still uncertain, or the restore never started, the decision stays at
    // its default.
    const DatabaseRestoreOutcome outcome = observation->outcome();
    if (outcome == DatabaseRestoreOutcome::notStarted || outcome == DatabaseRestoreOutcome::uncertain)
        co_return EditorTransitionRecoveryDecision{};
    const EditorTransitionBinding binding = captureExpectation();
    // The new database is accepted only with a matching receipt; the old editors are then retired,
    // since they belong to the replaced one.
    if (outcome == DatabaseRestoreOutcome::restored && matchesReceipt(binding, *observation))
        co_return EditorTransitionRecoveryDecision{EditorTransitionRecoveryAction::retireAndRebind, binding};
    if (oldDatabaseInPlace(outcome) && binding == expected)
        co_return EditorTransitionRecoveryDecision{EditorTransitionRecoveryAction::resumeVerifiedSameOwner, binding};
    // Outcome and binding contradict each other here, for example restored with a receipt for
    // another generation, so neither set of editors is chosen.
    co_return EditorTransitionRecoveryDecision{};
}

QString editorRestoreMessage(const EditorTransitionResult<bool> &result)
{
    switch (result.status) {
    case EditorTransitionStatus::completed:
        // An empty value does not equal true, so a completed run without a value also reads as not
        // restored.
        return result.value == true
                 ? u"Yedek geri yüklendi."_s
                 : u"Yedek geri yüklenmedi. Dosyayı kontrol edip yeniden deneyin; mevcut çalışma korunuyor."_s;
    case EditorTransitionStatus::blocked:
        return u"Açık bir düzenleme henüz güvenle kaydedilemedi. Düzenlemeyi tamamlayıp yeniden deneyin."_s;
    case EditorTransitionStatus::busy:
        return u"Başka bir hesap veya yedek işlemi sürüyor. Tamamlanmasını bekleyin."_s;
    case EditorTransitionStatus::recoveryRequired:
        return u"Geri yükleme sonucu henüz doğrulanamadı. Güvenlik ekranındaki güvenli kurtarma adımını kullanın."_s;
    }
    return {};
}

} // namespace orvel
