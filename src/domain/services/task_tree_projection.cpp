/*
 * Derives a task's subtree ids and the title map from one shared list, each built when first asked
 * for and then returned by reference; a null list is replaced by an empty one.
 */
#include "domain/services/task_tree_projection.h"

#include "domain/services/task_tree.h"

namespace orvel {

TaskTreeProjection::TaskTreeProjection(qint64 taskId, std::shared_ptr<const std::vector<Task>> tasks)
    : _taskId(taskId), _tasks(tasks ? std::move(tasks) : std::make_shared<const std::vector<Task>>())
{
}

const std::vector<qint64> &TaskTreeProjection::treeIds() const
{
    if (!_treeIds)
        _treeIds = taskTreeIds(_taskId, *_tasks);
    return *_treeIds;
}

const std::map<qint64, QString> &TaskTreeProjection::names() const
{
    if (!_names) {
        std::map<qint64, QString> names;
        for (const Task &task : *_tasks) {
            if (task.id())
                names[*task.id()] = task.title();
        }
        // Stored only once complete, so an exception while filling leaves nothing half built.
        _names = std::move(names);
    }
    return *_names;
}

} // namespace orvel
