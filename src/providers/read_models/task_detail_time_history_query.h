#pragma once

#include "domain/models/value_hash.h"

#include <QtGlobal>
#include <cstddef>

namespace orvel {

// The time records a task's detail shows: the task (with its subtree) and how many entries.
struct TaskDetailTimeHistoryQuery {
    qint64 taskId = 0;
    qint64 limit = 0;

    bool operator==(const TaskDetailTimeHistoryQuery &other) const = default;
    std::size_t hash() const { return hashCombine(hashOf(taskId), hashOf(limit)); }
};

} // namespace orvel
