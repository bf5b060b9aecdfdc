/*
 * Holds one process-wide stopwatch whose first successful stop fixes the result.
 */
#include "app/startup/startup_stopwatch.h"

namespace orvel {

StartupStopwatch &StartupStopwatch::process()
{
    static StartupStopwatch stopwatch;
    return stopwatch;
}

std::optional<std::chrono::microseconds> StartupStopwatch::stop()
{
    // Whole microseconds are kept: 1,234,567 ns becomes 1234.
    if (!_elapsed && _timer.isValid())
        _elapsed = std::chrono::microseconds(_timer.nsecsElapsed() / 1000);
    return _elapsed;
}

} // namespace orvel
