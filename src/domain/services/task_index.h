#pragma once

#include "domain/models/task.h"

#include <unordered_map>
#include <vector>

namespace orvel {

// Tasks by id with each task's children, made once per task list, so a builder that runs every
// second walks only the tasks its records name instead of the whole list. A repeated id keeps
// its last task. The pointers are into the list, which must outlive the index.
class TaskIndex {
public:
    explicit TaskIndex(const std::vector<Task> &tasks);

    const Task *find(qint64 id) const;
    bool contains(qint64 id) const { return _byId.contains(id); }
    // The stored tasks whose parent is `id`, in the list's order; empty for a parent the list
    // does not hold.
    const std::vector<const Task *> &children(qint64 id) const;

private:
    std::unordered_map<qint64, const Task *> _byId;
    std::unordered_map<qint64, std::vector<const Task *>> _children;
};

} // namespace orvel
