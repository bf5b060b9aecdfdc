/*
 * Each tag command hands one store call to _execute and, as its callback, a refresh of the tag
 * views. Arguments are not checked here but reach the store as given, apart from the title of a
 * new task, which is trimmed. Changes to tags alone pass false to the invalidator; creating a task
 * with tags passes true, because the task lists change as well.
 */
#include "application/tasks/task_organization_commands.h"

#include "application/common/store_rule_executor.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {

TaskOrganizationCommands::TaskOrganizationCommands(TaskOrganizationRepository &store,
                                                   TaskOrganizationCommandInvalidator &invalidator, Clock clock)
    : _store(store), _invalidator(invalidator), _clock(std::move(clock))
{
}

template <class T, class Action, class Invalidate>
CommandResult<T> TaskOrganizationCommands::_execute(Action &&action, Invalidate &&invalidate)
{
    // All commands here share this one failure code, and go through the store rule executor, not
    // the repository one the routine and task commands use.
    return executeStoreRuleCommand<T>(std::forward<Action>(action), u"task_organization_error"_s,
                                      std::forward<Invalidate>(invalidate));
}

CommandResult<TaskTag> TaskOrganizationCommands::createTag(const QString &name)
{
    return _execute<TaskTag>([&] { return _store.createTag(name); },
                             [&](const TaskTag &) { _invalidator.invalidateTaskOrganization(false); });
}

CommandResult<void> TaskOrganizationCommands::setTaskTags(qint64 taskId, const std::set<QString> &tagSyncIds)
{
    // The set has already dropped repeated tag ids, so the store sees each of them once.
    return _execute<void>([&] { _store.setTaskTags(taskId, tagSyncIds); },
                          [&] { _invalidator.invalidateTaskOrganization(false); });
}

CommandResult<void> TaskOrganizationCommands::mergeTags(const std::set<QString> &mergedSyncIds,
                                                        const QString &survivorSyncId)
{
    return _execute<void>([&] { _store.mergeTags(mergedSyncIds, survivorSyncId); },
                          [&] { _invalidator.invalidateTaskOrganization(false); });
}

CommandResult<Task> TaskOrganizationCommands::createTaskWithTags(const QString &title,
                                                                 std::optional<qint64> categoryId,
                                                                 std::optional<qint64> platformId,
                                                                 std::optional<Instant> plannedDate,
                                                                 const std::set<QString> &existingTagSyncIds,
                                                                 const std::vector<QString> &newTagNames)
{
    // One clock reading serves both timestamps, so the new task starts with createdAt equal to
    // updatedAt.
    const Instant now = _clock().toLocal();
    return _execute<Task>(
        [&] {
            // The task has no parent or routine and is marked meaningful, like one from
            // TaskCommands::createRoot.
            const Task task(TaskFields{.title = trimUnicode(title),
                                       .createdAt = now,
                                       .updatedAt = now,
                                       .plannedDate = plannedDate,
                                       .isMeaningful = true,
                                       .categoryId = categoryId,
                                       .platformId = platformId});
            // New tag names, existing tag ids and the task go to the store in one call, so no
            // separate setTaskTags has to follow.
            return _store.createTaskWithTags(newTagNames, existingTagSyncIds, task);
        },
        [&](const Task &) { _invalidator.invalidateTaskOrganization(true); });
}

} // namespace orvel
