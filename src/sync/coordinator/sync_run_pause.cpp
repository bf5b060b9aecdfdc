#include "sync/coordinator/sync_run_pause.h"

#include <chrono>

namespace orvel {

SyncRunPause::SyncRunPause(QString sessionNamespace, std::shared_future<void> joined, std::function<void()> onRelease)
    : _namespace(std::move(sessionNamespace)), _joined(std::move(joined)), _onRelease(std::move(onRelease))
{
}

// A pause nobody holds any more must not keep the namespace paused for the rest of the process.
SyncRunPause::~SyncRunPause() { release(); }

bool SyncRunPause::isJoined() const { return _joined.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

void SyncRunPause::release()
{
    if (_released.exchange(true))
        return;
    if (_onRelease)
        _onRelease();
}

} // namespace orvel
