#pragma once

#include <QObject>
#include <functional>

namespace orvel {

// Folds the change notifications a screen hears into one rebuild per turn of the event loop:
// however often `schedule` runs, `rebuild` runs once, on the next turn of the loop of the thread
// the scheduler was made on (its owner's). A pending rebuild goes with the scheduler, so a screen
// that holds one is never rebuilt after it is gone.
class RebuildScheduler {
public:
    explicit RebuildScheduler(std::function<void()> rebuild) : _rebuild(std::move(rebuild)) {}
    RebuildScheduler(const RebuildScheduler &) = delete;
    RebuildScheduler &operator=(const RebuildScheduler &) = delete;

    void schedule();
    // Drops the pending rebuild: the owner rebuilt at once, which shows every change so far.
    void cancel() { _pending = false; }

private:
    // The receiver of the queued call; destroying it removes the call from the queue.
    QObject _context;
    std::function<void()> _rebuild;
    bool _pending = false;
};

} // namespace orvel
