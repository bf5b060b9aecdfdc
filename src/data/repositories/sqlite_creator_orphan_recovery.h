#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/creator_orphan_recovery_port.h"

namespace orvel {

class AppDatabase;
class SqlConnection;

// Drafts with unsaved content and revisions whose owner idea has no row in this database any
// more, newest first. Every step runs in one exclusive transaction and first checks that the
// database, its scope and the account are still the ones the listing was read under.
class SqliteCreatorOrphanRecovery : public CreatorOrphanRecoveryPort {
public:
    explicit SqliteCreatorOrphanRecovery(AppDatabase &database, Clock clock = systemClock);

    CreatorOrphanRecoveryPage page(const std::optional<CreatorOrphanRecoveryPage> &previous = std::nullopt) override;
    void verifyPage(const CreatorOrphanRecoveryPage &page) override;
    DocumentRevisionSnapshot read(const CreatorOrphanRecoveryItem &item) override;
    CreatorDocumentRecoveryResult createCopy(const CreatorOrphanRecoveryItem &item,
                                             const DocumentRevisionSnapshot &previewed) override;

private:
    CreatorOrphanRecoveryContext _context(SqlConnection &transaction, qint64 generation) const;
    void _checkContext(SqlConnection &transaction, const CreatorOrphanRecoveryContext &context) const;
    DocumentRevisionSnapshot _read(SqlConnection &transaction, const CreatorOrphanRecoveryItem &item) const;

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
