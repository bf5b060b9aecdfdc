#pragma once

#include "domain/models/task.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// What the task detail page derives from one loaded task list: the shown task's
// subtree ids and the titles by id, each computed on first read and then kept.
class TaskTreeProjection {
public:
    TaskTreeProjection(qint64 taskId, std::shared_ptr<const std::vector<Task>> tasks);

    qint64 taskId() const { return _taskId; }
    const std::shared_ptr<const std::vector<Task>> &tasks() const { return _tasks; }
    const std::vector<qint64> &treeIds() const;
    // Every id's title; a later task with the same id overwrites an earlier one.
    const std::map<qint64, QString> &names() const;

private:
    qint64 _taskId;
    std::shared_ptr<const std::vector<Task>> _tasks;
    mutable std::optional<std::vector<qint64>> _treeIds;
    mutable std::optional<std::map<qint64, QString>> _names;
};

} // namespace orvel
