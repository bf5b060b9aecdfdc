#pragma once

namespace orvel {

class SqlConnection;

// Creates creator_definition_deletions when missing and fills it from what the database
// already knows: the profile account, queued local deletes and deferred remote deletes.
void createCreatorDefinitionDeletionMemory(SqlConnection &database);

} // namespace orvel
