/*
 * Drops the collaboration workspace as a whole, since no id is passed to narrow it.
 */
#include "providers/invalidators/provider_creator_collaboration_command_invalidator.h"

#include "providers/creator/creator_read_model_providers.h"

namespace orvel {

void ProviderCreatorCollaborationCommandInvalidator::invalidateCreatorCollaborations()
{
    _ref.invalidate(creatorCollaborationWorkspaceProvider);
}

} // namespace orvel
