/*
 * Hands the task's series and the current instant to the recurrence command and turns its result
 * into an optional failure text.
 */
#include "features/shared/planner/task_skip_overdue.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "application/common/command_result.h"
#include "core/utils/instant.h"
#include "domain/models/task.h"

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<QString> skipOverdueRecurringTask(const ProviderContainer &container, const Task &task)
{
    // Also guards the dereference of the series id below.
    if (!task.recurrenceSeriesId())
        return u"Bu görev bir tekrar serisine bağlı değil."_s;
    return commandFailureMessage(
        container.read(taskRecurrenceCommandsProvider)->skipOverdue(*task.recurrenceSeriesId(), Instant::now()));
}

} // namespace orvel
