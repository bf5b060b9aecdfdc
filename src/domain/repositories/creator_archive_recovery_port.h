#pragma once

#include "domain/document/document_revision_snapshot.h"
#include "domain/models/creator/creator_content_idea.h"

#include <QString>

namespace orvel {

// An archived content idea as previewed, with what it was read under.
struct CreatorArchivedDocumentPreview {
    CreatorContentIdea idea;
    DocumentRevisionSnapshot snapshot;
    const void *database = nullptr;
    qint64 generation = 0;
    QString scope;              // the JSON array [account id, scope id]
    QString contentFingerprint; // of the idea row, its block rows and its layout text
};

// Shows an archived content idea read-only and brings it back to the active list.
class CreatorArchiveRecoveryPort {
public:
    virtual ~CreatorArchiveRecoveryPort() = default;

    virtual CreatorArchivedDocumentPreview preview(const CreatorContentIdea &listed) = 0;
    virtual CreatorContentIdea restore(const CreatorArchivedDocumentPreview &preview) = 0;
};

} // namespace orvel
