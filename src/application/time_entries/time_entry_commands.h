/*
 * Declares the delete commands for task and category time records, which report refusals and
 * failures through the returned CommandResult.
 */
#pragma once

#include "application/common/command_result.h"
#include "application/time_entries/time_entry_command_invalidator.h"
#include "domain/repositories/category_time_entry_repository.h"
#include "domain/repositories/time_entry_repository.h"

namespace orvel {

// Deletes single time records of tasks and categories; never throws.
class TimeEntryCommands {
public:
    TimeEntryCommands(TimeEntryRepository &taskEntries, CategoryTimeEntryRepository &categoryEntries,
                      TimeEntryCommandInvalidator &invalidator);

    CommandResult<void> deleteTaskEntry(qint64 entryId);
    CommandResult<void> deleteCategoryEntry(qint64 entryId);

private:
    // These are references, not owned objects: both repositories and the invalidator must outlive
    // this object.
    TimeEntryRepository &_taskEntries;
    CategoryTimeEntryRepository &_categoryEntries;
    TimeEntryCommandInvalidator &_invalidator;
};

} // namespace orvel
