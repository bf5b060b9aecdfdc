#pragma once

#include "application/creator/creator_production_stage_commands.h"
#include "domain/repositories/creator_collaboration_links_repository.h"

namespace orvel {

// What the collaboration editor's link pickers read; nothing while the creator switch is off.
class CreatorCollaborationLinkQueries {
public:
    CreatorCollaborationLinkQueries(CreatorCollaborationLinksRepository &links, CreatorFeatureEnabled isCreatorEnabled)
        : _links(links), _isCreatorEnabled(std::move(isCreatorEnabled))
    {
    }

    // StateError "Orvel Creator etkin değil." while the switch is off.
    CreatorCollaborationLinkSelection loadSelection(const std::optional<QString> &collaborationSyncId,
                                                    CreatorCollaborationLinkKind kind) const;

private:
    CreatorCollaborationLinksRepository &_links;
    CreatorFeatureEnabled _isCreatorEnabled;
};

} // namespace orvel
