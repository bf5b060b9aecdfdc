#pragma once

#include "core/utils/worker_pool.h"
#include "services/editor_transition/ui_future.h"

#include <functional>

namespace orvel {

// Runs `job` on the pool; the future is done, back on the UI thread, when the job returned or
// threw.
inline UiFuture<void> runOffUiThread(WorkerPool &pool, std::function<void()> job)
{
    UiPromise<void> done;
    pool.run(std::move(job), [done](std::exception_ptr failure) {
        if (failure)
            done.fail(failure);
        else
            done.complete();
    });
    return done.future();
}

} // namespace orvel
