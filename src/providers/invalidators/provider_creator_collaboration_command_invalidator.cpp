#include "providers/invalidators/provider_creator_collaboration_command_invalidator.h"

#include "providers/declared_ahead_providers.h"

namespace orvel {

void ProviderCreatorCollaborationCommandInvalidator::invalidateCreatorCollaborations()
{
    _ref.invalidate(declared_ahead::creatorCollaborationWorkspaceProvider);
}

} // namespace orvel
