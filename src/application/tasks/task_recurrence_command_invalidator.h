#pragma once

#include <QtGlobal>
#include <optional>

namespace orvel {

// How the recurrence commands tell the views that series, occurrences and the task lists,
// focus, chain and calendar data built from them changed; with a task id also that task.
class TaskRecurrenceCommandInvalidator {
public:
    virtual ~TaskRecurrenceCommandInvalidator() = default;

    virtual void invalidateRecurrenceData(std::optional<qint64> taskId) = 0;
};

} // namespace orvel
