#pragma once

namespace orvel {

class SqlConnection;

// note_links with its indexes and identity guard, each "IF NOT EXISTS"; needs
// note_documents, categories and creator_content_ideas.
void createNoteLinksTable(SqlConnection &database);

// Gives categories and creator_content_ideas, where they exist, a full unique index on
// sync_id when they lack one: the link's foreign keys need it, and a partial index does
// not serve them (every link write and every delete of a target would then fail with
// "foreign key mismatch").
void ensureNoteLinkTargetIdentityIndexes(SqlConnection &database);

} // namespace orvel
