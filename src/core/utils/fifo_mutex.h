#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvel {

// A mutex that admits waiters first come, first served. Not re-entrant.
// Satisfies BasicLockable, so std::lock_guard and std::unique_lock work with it.
class FifoMutex {
public:
    void lock()
    {
        std::unique_lock guard(_mutex);
        const std::uint64_t ticket = _nextTicket++;
        _turn.wait(guard, [&] { return _serving == ticket; });
    }

    void unlock()
    {
        {
            std::lock_guard guard(_mutex);
            ++_serving;
        }
        _turn.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _turn;
    std::uint64_t _nextTicket = 0;
    std::uint64_t _serving = 0;
};

} // namespace orvel
