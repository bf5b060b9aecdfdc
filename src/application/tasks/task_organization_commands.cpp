#include "application/tasks/task_organization_commands.h"

#include "application/common/command_executor.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Argument and format errors mean the input was refused; anything else is a store failure.
ApplicationFailureKind kindOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &) {
        return ApplicationFailureKind::validation;
    } catch (const FormatError &) {
        return ApplicationFailureKind::validation;
    } catch (...) {
        return ApplicationFailureKind::repository;
    }
}

QString withoutFirst(QString text, const QString &prefix)
{
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

} // namespace

TaskOrganizationCommands::TaskOrganizationCommands(TaskOrganizationRepository &store,
                                                   TaskOrganizationCommandInvalidator &invalidator, Clock clock)
    : _store(store), _invalidator(invalidator), _clock(std::move(clock))
{
}

template <class T, class Action, class Invalidate>
CommandResult<T> TaskOrganizationCommands::_execute(Action &&action, Invalidate &&invalidate)
{
    return detail::runCommand<T>(action, invalidate, [](const std::exception_ptr &error) {
        return ApplicationFailure{kindOf(error), u"task_organization_error"_s, _message(error), error};
    });
}

CommandResult<TaskTag> TaskOrganizationCommands::createTag(const QString &name)
{
    return _execute<TaskTag>([&] { return _store.createTag(name); },
                             [&](const TaskTag &) { _invalidator.invalidateTaskOrganization(false); });
}

CommandResult<void> TaskOrganizationCommands::setTaskTags(qint64 taskId, const std::set<QString> &tagSyncIds)
{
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
    const Instant now = _clock().toLocal();
    return _execute<Task>(
        [&] {
            const Task task(TaskFields{.title = trimUnicode(title),
                                       .createdAt = now,
                                       .updatedAt = now,
                                       .plannedDate = plannedDate,
                                       .isMeaningful = true,
                                       .categoryId = categoryId,
                                       .platformId = platformId});
            return _store.createTaskWithTags(newTagNames, existingTagSyncIds, task);
        },
        [&](const Task &) { _invalidator.invalidateTaskOrganization(true); });
}

QString TaskOrganizationCommands::_message(const std::exception_ptr &error)
{
    return withoutFirst(withoutFirst(errorTextForm(error), u"Bad state: "_s), u"Invalid argument(s): "_s);
}

} // namespace orvel
