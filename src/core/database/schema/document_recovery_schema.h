#pragma once

namespace orvel {

class SqlConnection;

// Device-local recovery data of rich documents: the scope row, editor drafts and the
// revision history (with inline snapshot text until the blob migration runs).
void createDocumentRecoveryTables(SqlConnection &database);
// The copies of sync conflicts that were not applied (inline local snapshot text).
void createDocumentSyncConflictTable(SqlConnection &database);
// The content-addressed snapshot store shared by document and note revisions.
void createDocumentSnapshotBlobTable(SqlConnection &database);
// Moves the inline snapshot texts of revisions and conflicts into blobs, keeping rowids
// and conflict ids. Runs inside the caller's transaction; a file already moved is left alone.
void migrateDocumentSnapshotBlobs(SqlConnection &database);

} // namespace orvel
