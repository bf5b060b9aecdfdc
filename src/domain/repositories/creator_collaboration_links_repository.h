#pragma once

#include "domain/models/creator/collaborations/creator_collaboration_link.h"

#include <QString>
#include <optional>

namespace orvel {

// What the collaboration editor's link pickers read.
class CreatorCollaborationLinksRepository {
public:
    virtual ~CreatorCollaborationLinksRepository() = default;
    // Every linkable target of the kind by title, with the collaboration's links selected;
    // none is selected for a collaboration not yet saved (no sync id).
    virtual CreatorCollaborationLinkSelection loadSelection(const std::optional<QString> &collaborationSyncId,
                                                            CreatorCollaborationLinkKind kind) = 0;
};

} // namespace orvel
