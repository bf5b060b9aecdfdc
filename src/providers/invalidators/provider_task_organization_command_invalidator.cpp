#include "providers/invalidators/provider_task_organization_command_invalidator.h"

namespace orvel {

void ProviderTaskOrganizationCommandInvalidator::invalidateTaskOrganization(bool tasks)
{
    _ref.invalidate({"taskTagsProvider", "taskTagsForTaskProvider"});
    if (tasks)
        _ref.invalidate({"workspaceTasksProvider", "taskWorkspaceViewProvider", "calendarEventsProvider"});
}

} // namespace orvel
