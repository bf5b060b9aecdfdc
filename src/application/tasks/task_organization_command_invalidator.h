#pragma once

namespace orvel {

// How the tag commands tell the views that tags, and with `tasks` the task lists, changed.
class TaskOrganizationCommandInvalidator {
public:
    virtual ~TaskOrganizationCommandInvalidator() = default;

    virtual void invalidateTaskOrganization(bool tasks) = 0;
};

} // namespace orvel
