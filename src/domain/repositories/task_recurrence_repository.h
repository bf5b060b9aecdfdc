#pragma once

#include "core/utils/instant.h"
#include "domain/models/task.h"
#include "domain/recurrence/recurrence_calendar_occurrence.h"
#include "domain/recurrence/recurrence_completion_result.h"
#include "domain/recurrence/recurrence_edit_scope.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/recurrence/task_recurrence_series.h"
#include "domain/recurrence/task_recurrence_template.h"

#include <optional>
#include <vector>

namespace orvel {

// Recurring task series and their occurrence tasks. A live series has one open task: the
// task of its current occurrence.
class TaskRecurrenceRepository {
public:
    virtual ~TaskRecurrenceRepository() = default;

    // A new series; returns the task of its first occurrence.
    virtual Task createSeries(const RecurrenceSchedule &schedule, const TaskRecurrenceTemplate &taskTemplate) = 0;
    // Makes an open root task the first occurrence of a new series.
    virtual Task convertTaskToSeries(qint64 taskId, const RecurrenceSchedule &schedule,
                                     const TaskRecurrenceTemplate &taskTemplate) = 0;
    // Edits an open occurrence, and with the wider scopes the series from it on. Without a
    // schedule the series keeps its own.
    virtual Task updateOccurrence(qint64 taskId, const std::optional<RecurrenceSchedule> &schedule,
                                  RecurrenceEditScope scope, const TaskRecurrenceTemplate &taskTemplate) = 0;
    virtual std::optional<TaskRecurrenceSeries> findSeries(qint64 seriesId) = 0;
    // The live series in list order.
    virtual std::vector<TaskRecurrenceSeries> listSeries() = 0;

    // Skips an occurrence; for the scope single returns the next occurrence, if any.
    virtual std::optional<Task> skipOccurrence(qint64 taskId, RecurrenceEditScope scope) = 0;
    // Skips the open occurrences before the calendar day of `limitDay`, at most 256 per call.
    virtual qint64 skipOverdueOccurrences(qint64 seriesId, const Instant &limitDay) = 0;
    // Completes an occurrence task and moves its series on.
    virtual RecurrenceCompletionResult completeOccurrence(qint64 taskId) = 0;
    // Opens a completed occurrence task again and puts its series' day back.
    virtual Task reopenOccurrence(qint64 taskId) = 0;
    // The occurrences of every series in the inclusive day range, materialised or projected,
    // ordered by day and identity.
    virtual std::vector<RecurrenceCalendarOccurrence> occurrencesInRange(const Instant &from, const Instant &to) = 0;
};

} // namespace orvel
