#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace orvel {

// A clock that never jumps with changes of the wall clock; only differences of its
// readings mean anything. Injectable so tests move time by hand.
using MonotonicClock = std::function<std::chrono::microseconds()>;

inline std::chrono::microseconds steadyClock()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// Measures from its creation on a monotonic clock until it is stopped.
class Stopwatch {
public:
    explicit Stopwatch(MonotonicClock clock) : _clock(std::move(clock)), _startedAt(_clock()) {}

    std::chrono::microseconds elapsed() const { return (_stoppedAt ? *_stoppedAt : _clock()) - _startedAt; }
    void stop()
    {
        if (!_stoppedAt)
            _stoppedAt = _clock();
    }

private:
    MonotonicClock _clock;
    std::chrono::microseconds _startedAt;
    std::optional<std::chrono::microseconds> _stoppedAt;
};

} // namespace orvel
