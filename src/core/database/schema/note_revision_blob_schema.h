#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <vector>

namespace orvel {

class SqlConnection;

// Brings local_note_revisions into its blob-referencing form (converting a first-form
// table row by row with the same rowids), or verifies and repairs a converted one.
// Throws StateError with a Turkish message on any inconsistency.
void migrateNoteRevisionBlobs(SqlConnection &database);

// Makes sure the expanded revision view exists in its fixed form.
void ensureNoteRevisionExpandedView(SqlConnection &database);

// The revision `revisionId` of note `noteId` with its snapshot and wire payload texts
// (columns id, document_id, source_revision, snapshot_json, wire_payload_json, reason,
// created_at): no row when there is none. Throws StateError when a blob it refers to is
// missing or does not hash to its reference.
std::vector<SqlRow> readExpandedNoteRevision(SqlConnection &database, const QString &noteId,
                                             const QString &revisionId);

} // namespace orvel
