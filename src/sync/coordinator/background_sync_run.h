#pragma once

#include "sync/engine/sync_run_progress.h"
#include "sync/engine/sync_run_result.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace orvel {

class AuthenticatedSyncCoordinator;
class WorkerPool;

// What a run started off the UI thread tells its caller, on the UI thread.
struct BackgroundSyncRunCallbacks {
    std::function<void(const SyncRunProgress &)> progress = {};
    // The run's result, or its failure (result empty).
    std::function<void(std::optional<SyncRunResult>, std::exception_ptr)> done = {};
};

// Runs one coordinator run on the program's worker pool. Progress and the outcome arrive on
// the application's thread through its event loop, never within this call, and not at all once
// `context` is gone. Called on the application's thread; the coordinator must outlive the run
// (its dispose waits for it).
void startBackgroundSyncRun(WorkerPool &workers, AuthenticatedSyncCoordinator &coordinator, QObject *context,
                            BackgroundSyncRunCallbacks callbacks);

} // namespace orvel
