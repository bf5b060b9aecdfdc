#include "providers/invalidators/provider_creator_collaboration_command_invalidator.h"

namespace orvel {

void ProviderCreatorCollaborationCommandInvalidator::invalidateCreatorCollaborations()
{
    _ref.invalidate({"creatorCollaborationWorkspaceProvider"});
}

} // namespace orvel
