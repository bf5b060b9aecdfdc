/*
 * Tells by calendar day alone whether an open recurring occurrence is late: one dated the same day
 * as `now` is not.
 */
#include "features/shared/planner/task_planning_rules.h"

#include "domain/models/task.h"

namespace orvel {

bool isOverdueRecurringTask(const Task &task, const Instant &now)
{
    if (!task.recurrenceSeriesId() || !task.recurrenceOccurrenceDate())
        return false;
    if (task.status() == TaskStatus::completed || task.status() == TaskStatus::archived)
        return false;
    return task.recurrenceOccurrenceDate()->date() < now.date();
}

} // namespace orvel
