#pragma once

#include "domain/models/task.h"
#include "domain/recurrence/recurrence_completion_result.h"

namespace orvel {

// Recurring task series and their occurrence tasks.
class TaskRecurrenceRepository {
public:
    virtual ~TaskRecurrenceRepository() = default;

    // Completes an occurrence task and moves its series on.
    virtual RecurrenceCompletionResult completeOccurrence(qint64 taskId) = 0;
    // Opens a completed occurrence task again and puts its series' day back.
    virtual Task reopenOccurrence(qint64 taskId) = 0;
};

} // namespace orvel
