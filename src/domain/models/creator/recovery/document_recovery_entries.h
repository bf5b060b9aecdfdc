#pragma once

#include "core/utils/instant.h"
#include "domain/document/document_revision_snapshot.h"
#include "domain/models/creator/recovery/document_revision_reason.h"

#include <QString>
#include <optional>

namespace orvel {

struct DocumentDraftSummary {
    QString sessionId;
    qint64 draftSequence = 0;
    Instant updatedAt;

    bool operator==(const DocumentDraftSummary &other) const = default;
};

struct DocumentRevisionSummary {
    QString id;
    qint64 rowid = 0; // the paging cursor
    DocumentRevisionReason reason = DocumentRevisionReason::checkpoint;
    Instant createdAt;

    bool operator==(const DocumentRevisionSummary &other) const = default;
};

struct DocumentRecoveryDraft {
    DocumentDraftSummary summary;
    DocumentRevisionSnapshot snapshot;
};

// What the user selected for a preview: a revision id, or a draft's session id with the
// draft sequence that was previewed.
struct DocumentRecoveryReference {
    QString id;
    std::optional<qint64> draftSequence{};

    bool isDraft() const { return draftSequence.has_value(); }
};

} // namespace orvel
