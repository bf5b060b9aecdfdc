#include "domain/services/task_index.h"

#include "domain/services/records_by_id.h"

namespace orvel {

TaskIndex::TaskIndex(const std::vector<Task> &tasks) : _byId(recordsById(tasks))
{
    for (const Task &task : tasks) {
        if (task.id() && task.parentId() && _byId.contains(*task.parentId()))
            _children[*task.parentId()].push_back(&task);
    }
}

const Task *TaskIndex::find(qint64 id) const
{
    const auto found = _byId.find(id);
    return found == _byId.end() ? nullptr : found->second;
}

const std::vector<const Task *> &TaskIndex::children(qint64 id) const
{
    static const std::vector<const Task *> none;
    const auto found = _children.find(id);
    return found == _children.end() ? none : found->second;
}

} // namespace orvel
