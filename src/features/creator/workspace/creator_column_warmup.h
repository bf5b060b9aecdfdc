#pragma once

#include "editor/preparation/editor_preparation_scheduler.h"

#include <functional>

namespace orvel {

// Work each column of an opened workspace would otherwise do on its first keystroke, done
// between frames instead: one column a step on the editor's preparation scheduler, so a key
// waits at most one frame run for it. It stops for good once the columns it was started for
// are no longer current, or when cancelled: a keystroke makes what is left itself. UI thread
// only; the scheduler must outlive it.
class CreatorColumnWarmup {
public:
    explicit CreatorColumnWarmup(EditorPreparationScheduler &scheduler) : _scheduler(scheduler) {}
    CreatorColumnWarmup(const CreatorColumnWarmup &) = delete;
    CreatorColumnWarmup &operator=(const CreatorColumnWarmup &) = delete;
    ~CreatorColumnWarmup() { cancel(); }

    // Replaces a warm-up still running: `warm` runs once for each of the `count` columns, in
    // order, while `isCurrent` holds.
    void start(int count, std::function<bool()> isCurrent, std::function<void(int index)> warm);
    void cancel();
    bool isRunning() const { return _ticket && _ticket->active(); }

private:
    EditorPreparationScheduler &_scheduler;
    EditorPreparationTicketHandle _ticket;
};

} // namespace orvel
