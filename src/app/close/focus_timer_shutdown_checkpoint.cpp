#include "app/close/focus_timer_shutdown_checkpoint.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"

namespace orvel {

CheckpointAction focusTimerShutdownCheckpoint(const ProviderContainer &container)
{
    return [&container](std::function<void(std::exception_ptr)> done) {
        // Read on the UI thread each time: a restore rebuilds the controller.
        const std::shared_ptr<FocusTimerController> timer = container.controller(focusTimerProvider);
        container.workers().run([timer] { timer->checkpointForShutdown(); }, std::move(done));
    };
}

} // namespace orvel
