#include "core/utils/shared_write.h"

namespace orvel {

void SharedWrite::run()
{
    {
        const std::lock_guard lock(_mutex);
        if (_state != State::waiting)
            return;
        _state = State::running;
    }
    _work();
    {
        const std::lock_guard lock(_mutex);
        _state = State::ended;
        // What the write held goes with it, on the thread that ran it.
        _work = nullptr;
    }
    _ended.notify_all();
}

void SharedWrite::complete()
{
    run();
    std::unique_lock lock(_mutex);
    _ended.wait(lock, [this] { return _state == State::ended; });
}

} // namespace orvel
