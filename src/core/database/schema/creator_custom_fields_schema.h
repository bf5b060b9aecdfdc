#pragma once

namespace orvel {

class SqlConnection;

// Both custom field tables with their indexes and guard triggers; repeatable.
void createCreatorCustomFieldsTables(SqlConnection &database);

} // namespace orvel
