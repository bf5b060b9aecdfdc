#pragma once

#include "domain/models/task.h"
#include "domain/models/task_tag.h"

#include <QString>
#include <set>
#include <vector>

namespace orvel {

// Task tags, addressed by their sync ids, and their links to tasks.
class TaskOrganizationRepository {
public:
    virtual ~TaskOrganizationRepository() = default;

    virtual std::vector<TaskTag> listTags() = 0;
    virtual std::vector<TaskTag> tagsForTask(qint64 taskId) = 0;
    virtual TaskTag createTag(const QString &name) = 0;
    // Makes the task carry exactly these tags.
    virtual void setTaskTags(qint64 taskId, const std::set<QString> &tagSyncIds) = 0;
    // Moves every link of the merged tags to the survivor and deletes the merged tags.
    virtual void mergeTags(const std::set<QString> &mergedSyncIds, const QString &survivorSyncId) = 0;
    // Stores a new root task with new and existing tags, all or nothing.
    virtual Task createTaskWithTags(const std::vector<QString> &newTagNames, const std::set<QString> &existingTagSyncIds,
                                    const Task &task) = 0;
};

} // namespace orvel
