#pragma once

#include "application/creator/creator_collaboration_command_invalidator.h"
#include "providers/container/provider_ref.h"

namespace orvel {

// What the collaboration commands invalidate after a write: the collaboration workspace.
class ProviderCreatorCollaborationCommandInvalidator final : public CreatorCollaborationCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderCreatorCollaborationCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateCreatorCollaborations() override;

private:
    ProviderRef _ref;
};

} // namespace orvel
