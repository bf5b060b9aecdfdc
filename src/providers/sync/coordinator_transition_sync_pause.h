#pragma once

#include "services/editor_transition/editor_database_restore.h"
#include "sync/coordinator/sync_run_pause.h"

#include <memory>

namespace orvel {

class WorkerPool;

// The sync namespace's pause as a database restore holds it: its joined wait runs on the
// worker pool, so the UI thread never blocks on a running sync.
class CoordinatorTransitionSyncPause final : public TransitionSyncPause {
public:
    CoordinatorTransitionSyncPause(std::shared_ptr<SyncRunPause> pause, WorkerPool &workers)
        : _pause(std::move(pause)), _workers(workers)
    {
    }

    UiFuture<void> joined() override;
    void release() override { _pause->release(); }

    // The starter the restore is built with when sync runs in this process.
    static TransitionSyncPauseStarter starter(WorkerPool &workers);

private:
    std::shared_ptr<SyncRunPause> _pause;
    WorkerPool &_workers;
};

} // namespace orvel
