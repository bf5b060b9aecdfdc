/*
 * Adapts the coordinator's namespace pause to the pause interface of the editor transition. The
 * starter takes a new pause on each call; joined() moves the blocking wait to the worker pool so
 * the UI thread stays free.
 */
#include "services/sync_account/coordinator_sync_pause.h"

#include "services/editor_transition/worker_future.h"
#include "sync/coordinator/authenticated_sync_coordinator.h"

namespace orvel {

namespace {

class CoordinatorSyncPause final : public TransitionSyncPause {
public:
    CoordinatorSyncPause(WorkerPool &workers, std::shared_ptr<SyncRunPause> pause)
        : _workers(workers), _pause(std::move(pause))
    {
    }

    UiFuture<void> joined() override
    {
        if (_pause->isJoined())
            return UiFuture<void>::ready();
        const std::shared_future<void> joined = _pause->joined();
        // The job holds its own copy of the shared future and does not need this object while it
        // waits.
        return runOffUiThread(_workers, [joined] { joined.wait(); });
    }
    void release() override { _pause->release(); }

private:
    WorkerPool &_workers;
    std::shared_ptr<SyncRunPause> _pause;
};

} // namespace

TransitionSyncPauseStarter coordinatorSyncPauseStarter(WorkerPool &workers)
{
    return [&workers]() -> std::shared_ptr<TransitionSyncPause> {
        return std::make_shared<CoordinatorSyncPause>(workers, AuthenticatedSyncCoordinator::pauseNamespace());
    };
}

} // namespace orvel
