#pragma once

namespace orvel {

class SqlConnection;

// Brings local_note_revisions into its blob-referencing form (converting a first-form
// table row by row with the same rowids), or verifies and repairs a converted one.
// Throws StateError with a Turkish message on any inconsistency.
void migrateNoteRevisionBlobs(SqlConnection &database);

// Makes sure the expanded revision view exists in its fixed form.
void ensureNoteRevisionExpandedView(SqlConnection &database);

} // namespace orvel
