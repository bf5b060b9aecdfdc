/*
 * Turns the deletion of one time record into a checked repository call. Each method first refuses
 * an id below 1, so the repository is not called for it. Otherwise it hands the command executor
 * the delete call, an error code for its failure and the matching invalidation callback.
 */
#include "application/time_entries/time_entry_commands.h"

#include "application/common/command_executor.h"

using namespace Qt::StringLiterals;

namespace orvel {

TimeEntryCommands::TimeEntryCommands(TimeEntryRepository &taskEntries, CategoryTimeEntryRepository &categoryEntries,
                                     TimeEntryCommandInvalidator &invalidator)
    : _taskEntries(taskEntries), _categoryEntries(categoryEntries), _invalidator(invalidator)
{
}

CommandResult<void> TimeEntryCommands::deleteTaskEntry(qint64 entryId)
{
    if (entryId < 1)
        return validationFailure<void>(u"invalid_task_time_entry_id"_s, u"Görev süre kaydı bulunamadı."_s);
    // The callback covers task time data only; category deletions use their own repository and
    // callback, so the two pairs must not be mixed.
    return executeRepositoryCommand<void>([&] { _taskEntries.deleteEntry(entryId); },
                                          u"task_time_entry_delete_failed"_s,
                                          [&] { _invalidator.invalidateTaskTimeData(); });
}

CommandResult<void> TimeEntryCommands::deleteCategoryEntry(qint64 entryId)
{
    if (entryId < 1)
        return validationFailure<void>(u"invalid_category_time_entry_id"_s, u"Kategori süre kaydı bulunamadı."_s);
    return executeRepositoryCommand<void>([&] { _categoryEntries.deleteEntry(entryId); },
                                          u"category_time_entry_delete_failed"_s,
                                          [&] { _invalidator.invalidateCategoryTimeData(); });
}

} // namespace orvel
