#pragma once

#include "domain/models/creator/collaborations/creator_collaboration.h"
#include "domain/models/creator/collaborations/creator_collaboration_link.h"
#include "domain/models/creator/collaborations/creator_collaboration_status.h"
#include "domain/models/creator/collaborations/creator_collaboration_workspace.h"
#include "domain/models/creator/custom_fields/creator_custom_field_edits.h"

#include <QList>
#include <optional>
#include <vector>

namespace orvel {

// Collaborations with their statuses, custom field values and links.
class CreatorCollaborationRepository {
public:
    virtual ~CreatorCollaborationRepository() = default;

    virtual CreatorCollaborationWorkspace loadWorkspace() = 0;
    // Stores the record, its custom field edits and its link deltas together, refusing a
    // collaboration changed elsewhere since `base` was loaded (none for a new one).
    virtual CreatorCollaboration saveDraft(const CreatorCollaboration &collaboration,
                                           const std::optional<CreatorCustomFieldEdits> &customFields,
                                           const std::optional<CreatorCollaboration> &base,
                                           const QList<CreatorCollaborationLinkDelta> &linkChanges) = 0;
    virtual void deleteCollaboration(qint64 collaborationId) = 0;
    // A new status goes last.
    virtual CreatorCollaborationStatus createStatus(const CreatorCollaborationStatus &status) = 0;
    virtual void updateStatus(const CreatorCollaborationStatus &status) = 0;
    // `orderedIds` holds every status exactly once.
    virtual void reorderStatuses(const std::vector<qint64> &orderedIds) = 0;
    // Its collaborations are left without a status.
    virtual void deleteStatus(qint64 statusId) = 0;
};

} // namespace orvel
