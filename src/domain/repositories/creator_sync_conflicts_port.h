#pragma once

#include "core/utils/instant.h"
#include "domain/document/document_revision_snapshot.h"
#include "domain/repositories/creator_document_recovery_port.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// One listed sync conflict, valid for the database, restore generation, scope and account it
// was listed under and while its row is unchanged.
struct CreatorStoredSyncConflictItem {
    qint64 id = 0;
    QString title;
    std::optional<Instant> createdAt{};
    // What the page was read under, so that a later read can refuse a stale item.
    const void *database = nullptr;
    qint64 generation = 0;
    QString scopeId;
    std::optional<QString> accountId{};
    QString rowHash;
};

struct CreatorStoredSyncConflictPage {
    std::vector<CreatorStoredSyncConflictItem> items; // at most 20
    std::optional<qint64> nextBeforeId{};
};

struct CreatorStoredSyncConflictPreview {
    std::optional<DocumentRevisionSnapshot> local;
    std::optional<DocumentRevisionSnapshot> remote;
    QString notice;
};

// The stored sync conflicts of creator documents: listed newest first, previewed as two
// comparable documents, and copied out side by side as new ideas.
class CreatorSyncConflictsPort {
public:
    virtual ~CreatorSyncConflictsPort() = default;

    virtual CreatorStoredSyncConflictPage page(std::optional<qint64> beforeId = std::nullopt) = 0;
    virtual CreatorStoredSyncConflictPreview read(const CreatorStoredSyncConflictItem &item) = 0;
    virtual CreatorDocumentRecoveryResult createCopy(bool remoteSide, const CreatorStoredSyncConflictItem &item,
                                                     const DocumentRevisionSnapshot &previewed) = 0;
};

} // namespace orvel
