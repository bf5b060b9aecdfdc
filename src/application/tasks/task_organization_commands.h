#pragma once

#include "application/common/command_result.h"
#include "application/tasks/task_organization_command_invalidator.h"
#include "core/utils/clock.h"
#include "domain/models/task.h"
#include "domain/models/task_tag.h"
#include "domain/repositories/task_organization_repository.h"

#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// Tag commands and the quick add of a task with tags. Every rule lives in the store: its
// argument and format errors come back as validation failures, everything else as
// repository failures, all with the code "task_organization_error". Reports no usage.
class TaskOrganizationCommands {
public:
    TaskOrganizationCommands(TaskOrganizationRepository &store, TaskOrganizationCommandInvalidator &invalidator,
                             Clock clock = systemClock);

    CommandResult<TaskTag> createTag(const QString &name);
    CommandResult<void> setTaskTags(qint64 taskId, const std::set<QString> &tagSyncIds);
    CommandResult<void> mergeTags(const std::set<QString> &mergedSyncIds, const QString &survivorSyncId);
    // A new root task with the existing tags and new tags of these names.
    CommandResult<Task> createTaskWithTags(const QString &title, std::optional<qint64> categoryId,
                                           std::optional<qint64> platformId, std::optional<Instant> plannedDate,
                                           const std::set<QString> &existingTagSyncIds,
                                           const std::vector<QString> &newTagNames);

private:
    template <class T, class Action, class Invalidate>
    CommandResult<T> _execute(Action &&action, Invalidate &&invalidate);

    TaskOrganizationRepository &_store;
    TaskOrganizationCommandInvalidator &_invalidator;
    Clock _clock;
};

} // namespace orvel
