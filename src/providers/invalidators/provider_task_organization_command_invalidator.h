#pragma once

#include "application/tasks/task_organization_command_invalidator.h"
#include "providers/container/provider_ref.h"

namespace orvel {

// The TaskOrganizationCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderTaskOrganizationCommandInvalidator final : public TaskOrganizationCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderTaskOrganizationCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateTaskOrganization(bool tasks) override;

private:
    ProviderRef _ref;
};

} // namespace orvel
