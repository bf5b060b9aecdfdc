#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <optional>

namespace orvel {

// Measures the start-up: started as the first action of the program, stopped once at the end
// of the first frame of the root view. Used on the UI thread.
class StartupStopwatch {
public:
    // The program's own.
    static StartupStopwatch &process();

    void start() { _timer.start(); }
    // Stops at the first call and returns the time since start; later calls return that time
    // again. Nothing when it was never started.
    std::optional<std::chrono::microseconds> stop();
    // The time measured by the first stop, if there was one.
    std::optional<std::chrono::microseconds> elapsed() const { return _elapsed; }

private:
    QElapsedTimer _timer;
    std::optional<std::chrono::microseconds> _elapsed;
};

} // namespace orvel
