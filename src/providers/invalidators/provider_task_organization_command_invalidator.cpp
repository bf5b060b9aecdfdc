/*
 * Drops the cached tag lists after a change to how tasks are organised, and the task lists and
 * calendar events too when the caller says tasks are affected.
 */
#include "providers/invalidators/provider_task_organization_command_invalidator.h"

#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"

namespace orvel {

void ProviderTaskOrganizationCommandInvalidator::invalidateTaskOrganization(bool tasks)
{
    _ref.invalidate(taskTagsProvider, taskTagsForTaskProvider);
    // With false, the task lists and the calendar keep their cached values.
    if (tasks)
        _ref.invalidate(workspaceTasksProvider, taskWorkspaceViewProvider, calendarEventsProvider);
}

} // namespace orvel
