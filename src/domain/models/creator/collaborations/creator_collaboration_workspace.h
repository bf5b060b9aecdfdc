#pragma once

#include "domain/models/creator/collaborations/creator_collaboration.h"
#include "domain/models/creator/collaborations/creator_collaboration_status.h"

#include <QList>

namespace orvel {

// What the collaborations page shows: the statuses by sort order, name and id, and the
// collaborations newest first.
struct CreatorCollaborationWorkspace {
    QList<CreatorCollaborationStatus> statuses{};
    QList<CreatorCollaboration> collaborations{};

    bool operator==(const CreatorCollaborationWorkspace &other) const = default;
};

} // namespace orvel
