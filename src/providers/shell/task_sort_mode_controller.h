#pragma once

#include "core/utils/state_controller.h"
#include "domain/models/task_sort_mode.h"

#include <QObject>

namespace orvel {

class AppDatabase;

// The stored order of the tasks page ("task_sort_mode_v2" in app_settings): manual until the
// stored row has been read at the next turn of the event loop, then the mode whose name the
// row holds exactly, else manual. A choice made before the read finishes wins. Used on the
// thread that created it.
class TaskSortModeController : public StateController<TaskSortMode> {
public:
    explicit TaskSortModeController(AppDatabase &database);

    // Whether the initial read is over (also when it failed).
    bool ready() const { return _ready; }

    // Shows the new mode at once, then stores it. When the write fails the mode last known to
    // be stored comes back, unless a newer choice was made meanwhile, and the error is thrown.
    void setMode(TaskSortMode mode);

private:
    void _load();

    AppDatabase &_database;
    int _revision = 0;
    TaskSortMode _persistedMode = TaskSortMode::manual;
    bool _ready = false;
    QObject _context; // the pending read goes with the controller
};

} // namespace orvel
