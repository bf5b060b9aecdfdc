#pragma once

#include "core/utils/instant.h"
#include "domain/document/document_revision_snapshot.h"
#include "domain/repositories/creator_document_recovery_port.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The database, its recovery scope and the bound account an orphan listing was read under.
struct CreatorOrphanRecoveryContext {
    const void *database = nullptr;
    qint64 generation = 0;
    QString scopeId;
    QString accountScope;
};

// One draft or revision whose content idea no longer exists in this database.
struct CreatorOrphanRecoveryItem {
    QString key; // "draft:" + session id or "revision:" + revision id
    QString title;
    std::optional<Instant> changedAt{};
    bool isDraft = false;
    std::optional<qint64> draftSequence{};
    bool readable = true;
    CreatorOrphanRecoveryContext context;
    QString sourceId;
    QString fingerprint; // of the whole source row as read
};

// Where a page ended: the raw sort values of its last row.
struct CreatorOrphanRecoveryCursor {
    QString sourceKind;
    QString sourceId;
    qint64 sourceCursor = 0;
    QString changedAt;
};

struct CreatorOrphanRecoveryPage {
    std::vector<CreatorOrphanRecoveryItem> items; // at most 20
    bool hasMore = false;
    CreatorOrphanRecoveryContext context;
    std::optional<CreatorOrphanRecoveryCursor> cursor{};
};

// The local recovery material of content ideas gone from this database, listed, previewed and
// copied out as new ideas; nothing found is ever changed.
class CreatorOrphanRecoveryPort {
public:
    virtual ~CreatorOrphanRecoveryPort() = default;

    virtual CreatorOrphanRecoveryPage page(const std::optional<CreatorOrphanRecoveryPage> &previous = std::nullopt) = 0;
    virtual void verifyPage(const CreatorOrphanRecoveryPage &page) = 0;
    virtual DocumentRevisionSnapshot read(const CreatorOrphanRecoveryItem &item) = 0;
    virtual CreatorDocumentRecoveryResult createCopy(const CreatorOrphanRecoveryItem &item,
                                                     const DocumentRevisionSnapshot &previewed) = 0;
};

} // namespace orvel
