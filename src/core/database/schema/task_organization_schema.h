#pragma once

namespace orvel {

class SqlConnection;

// The task recurrence, tag and saved filter/search tables, the recurrence columns and
// indexes of tasks and the pairing triggers. Repeatable: everything is conditional and
// the two triggers are recreated.
void addTaskRecurrenceAndOrganization(SqlConnection &database);

} // namespace orvel
