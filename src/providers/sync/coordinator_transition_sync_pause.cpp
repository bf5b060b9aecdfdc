/*
 * Turns the blocking wait of a sync run pause into a future that the worker pool completes.
 */
#include "providers/sync/coordinator_transition_sync_pause.h"

#include "core/utils/worker_pool.h"
#include "sync/coordinator/authenticated_sync_coordinator.h"

namespace orvel {

UiFuture<void> CoordinatorTransitionSyncPause::joined()
{
    if (_pause->isJoined())
        return UiFuture<void>::ready();
    UiPromise<void> promise;
    // The job copies the shared pause instead of this, so the wait outlives the wrapper if need
    // be.
    _workers.run([pause = _pause] { pause->joined().wait(); },
                 [promise](std::exception_ptr failure) {
                     if (failure)
                         promise.fail(failure);
                     else
                         promise.complete();
                 });
    return promise.future();
}

TransitionSyncPauseStarter CoordinatorTransitionSyncPause::starter(WorkerPool &workers)
{
    // The pool is captured by reference and must outlive the starter and its pauses.
    return [&workers]() -> std::shared_ptr<TransitionSyncPause> {
        return std::make_shared<CoordinatorTransitionSyncPause>(AuthenticatedSyncCoordinator::pauseNamespace(),
                                                                workers);
    };
}

} // namespace orvel
