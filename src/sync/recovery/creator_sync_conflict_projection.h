#pragma once

#include "domain/document/document_revision_snapshot.h"
#include "domain/sync/sync_change.h"

#include <QString>
#include <optional>

namespace orvel {

// What a stored remote change would have made of the local document, as far as the change
// itself tells, and a notice of what the preview shows and leaves out.
struct CreatorSyncConflictProjection {
    QString notice;
    std::optional<DocumentRevisionSnapshot> snapshot;
};

// Throws the payload decoder's error, a StateError for a change whose identity or layout does
// not hold, or a FormatError for a snapshot that cannot be built.
CreatorSyncConflictProjection creatorSyncConflictProjection(const SyncChange &change,
                                                            const std::optional<DocumentRevisionSnapshot> &local);

} // namespace orvel
