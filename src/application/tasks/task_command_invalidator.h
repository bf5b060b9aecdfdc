#pragma once

#include <QtGlobal>
#include <optional>

namespace orvel {

// Which task lists a task command refreshes; every list by default.
struct TaskListInvalidation {
    bool workspace = true; // the workspace tasks, category usage counts and recurrence series
    bool routine = true;   // the routine tasks
    bool tree = true;      // every task tree
    bool archived = true;  // the trash pages and the trash count
    // Set when the write changed this task's row and no other task row: the workspace list
    // may take that row as stored instead of being read again.
    std::optional<qint64> onlyTask{};
};

// How the task commands tell the views that task data changed.
class TaskCommandInvalidator {
public:
    virtual ~TaskCommandInvalidator() = default;

    virtual void invalidateTasks(const TaskListInvalidation &lists) = 0;
    virtual void invalidateTaskById(qint64 taskId) = 0;
    virtual void invalidateFocusTask() = 0;
    virtual void invalidateChainStats() = 0;
    virtual void invalidateCalendarEvents() = 0;
};

} // namespace orvel
