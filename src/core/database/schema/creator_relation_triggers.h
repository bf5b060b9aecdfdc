#pragma once

#include <QString>
#include <vector>

namespace orvel {

class SqlConnection;

// One creator link table: its relation code and its two parent columns and tables.
struct CreatorRelationTable {
    QString table;
    QString code;
    QString firstColumn;
    QString firstParentTable;
    QString secondColumn;
    QString secondParentTable;
};

// The five link tables in their fixed order (pd, pi, di, ci, cd).
const std::vector<CreatorRelationTable> &creatorRelationTables();

// Replaces the generic sync triggers of a link table with the canonical set: identity
// guard, insert (assigns and checks the identity, queues the upsert), delete.
void createCreatorRelationSyncTriggers(SqlConnection &database, const CreatorRelationTable &relation);
// Canonical triggers for every link table whose table and parent tables exist.
void ensureCreatorRelationCanonicalTriggers(SqlConnection &database);
// The open-time check: recreates all canonical sets when any present one is not current.
void ensureCreatorRelationCanonicalTriggersIfNeeded(SqlConnection &database);

struct CreatorRelationMigrationOptions {
    bool preserveCanonicalOutbox = false;
};
// Rewrites older platform-device, platform-idea and device-idea link identities to the
// canonical ones and brings their queued outbox rows along.
void migrateCreatorRelationCanonicalIdentities(SqlConnection &database,
                                               const CreatorRelationMigrationOptions &options = {});

// Reverse-lookup indexes of the first three link tables, each when its table exists.
void createCreatorRelationIndexes(SqlConnection &database);

} // namespace orvel
