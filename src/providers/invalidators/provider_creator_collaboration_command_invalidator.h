#pragma once

#include "providers/container/provider_ref.h"

namespace orvel {

// What the collaboration commands invalidate after a write: the collaboration workspace.
class ProviderCreatorCollaborationCommandInvalidator final {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderCreatorCollaborationCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateCreatorCollaborations();

private:
    ProviderRef _ref;
};

} // namespace orvel
