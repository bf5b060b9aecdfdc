#pragma once

namespace orvel {

class SqlConnection;

// note_links with its indexes and identity guard, each "IF NOT EXISTS"; needs
// note_documents, categories and creator_content_ideas.
void createNoteLinksTable(SqlConnection &database);

} // namespace orvel
