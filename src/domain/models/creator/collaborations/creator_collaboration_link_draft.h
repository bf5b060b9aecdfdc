#pragma once

#include "domain/models/creator/collaborations/creator_collaboration_link.h"

#include <QList>
#include <QStringList>

namespace orvel {

// The link changes an open collaboration editor has collected and not yet saved, one delta
// per kind in the order the kinds were first changed. Used from the UI thread only.
class CreatorCollaborationLinkDraft {
public:
    // ArgumentError when the two sets share an id; the draft is then unchanged.
    void apply(const QStringList &addedSyncIds, CreatorCollaborationLinkKind kind, const QStringList &removedSyncIds);
    // The stored selection as the user sees it with this draft's changes.
    CreatorCollaborationLinkSelection overlay(CreatorCollaborationLinkKind kind,
                                              const CreatorCollaborationLinkSelection &stored) const;
    const QList<CreatorCollaborationLinkDelta> &changes() const { return _changes; }

private:
    const CreatorCollaborationLinkDelta *find(CreatorCollaborationLinkKind kind) const;

    QList<CreatorCollaborationLinkDelta> _changes;
};

} // namespace orvel
