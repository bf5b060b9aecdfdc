#pragma once

#include "core/database/schema/database_schema.h"

namespace orvel {

class SqlConnection;

// Schema version 91 of "orvel.sqlite": creation of a new file, the upgrade of an older
// one and the maintenance that runs at every open. The database layer runs onCreate inside the transaction
// that sets user_version, and ensureCurrentSchemaOnce afterwards outside any transaction.
class DatabaseMigrations {
public:
    static constexpr int currentVersion = 92;

    // The callbacks to hand to the database layer.
    static DatabaseSchema schema();

    // Lays out the whole schema in an empty file; `version` is the target version
    // (steps that came with versions 88 to 91 run only for targets that have them).
    static void onCreate(SqlConnection &database, int version);
    // Creates the current schema in an empty file in one exclusive transaction that also
    // sets user_version: what an open of a new file does before its maintenance.
    static void createCurrentSchema(SqlConnection &database);

    // Walks an older file up the ladder: the steps of every version from oldVersion + 1
    // to newVersion, in order. The database layer runs it inside the transaction that
    // sets user_version, so a failing step leaves the file at its old version.
    static void onUpgrade(SqlConnection &database, int oldVersion, int newVersion);

    // Repairs that must hold for this build, at every open, and once per schema
    // version the heavier pass that ends with compaction; recorded in
    // local_schema_maintenance.
    static void ensureCurrentSchemaOnce(SqlConnection &database);

private:
    static void _runLadderRow(SqlConnection &database, int version);
    static void _createNotesSupport(SqlConnection &database);
    static void _createNoteLinksSupport(SqlConnection &database);
};

} // namespace orvel
