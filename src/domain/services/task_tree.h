#pragma once

#include "domain/models/task.h"
#include "domain/models/task_sort_mode.h"

#include <QString>
#include <map>
#include <set>
#include <vector>

namespace orvel {

// Tasks form a forest through `parentId`. These rules tolerate lists that are not
// well-formed trees: orphans become roots, parent cycles are broken, and a repeated
// id is placed once.

struct TaskRootCounts {
    qint64 open = 0;
    qint64 completed = 0;
    bool operator==(const TaskRootCounts &) const = default;
};

// Siblings in display order: prioritized first, then newest first (`sortByCreatedAt`)
// or by planned day (`byPlannedDate`), then sort order, creation time and id.
std::vector<Task> orderTaskSiblings(const std::vector<Task> &tasks, bool byPlannedDate, bool sortByCreatedAt = false);

// Every task followed by its subtree; roots and children ordered as siblings.
std::vector<Task> orderTaskTree(const std::vector<Task> &tasks, bool sortByCreatedAt, bool rootsByPlannedDate,
                                bool childrenByPlannedDate);
std::vector<Task> orderTaskTreeByMode(const std::vector<Task> &tasks, TaskSortMode mode);

// One root per tree of the tasks that are not archived, in the order each tree first
// appears; a tree without a real root (a cycle) is represented by its smallest id.
std::vector<Task> taskTreeRoots(const std::vector<Task> &tasks);

// The same orders over pointers, for a caller that keeps one list and orders it without
// copying its tasks; the results point where `tasks` do.
std::vector<const Task *> orderTaskSiblings(std::vector<const Task *> tasks, bool byPlannedDate,
                                            bool sortByCreatedAt = false);
std::vector<const Task *> orderTaskTree(const std::vector<const Task *> &tasks, bool sortByCreatedAt,
                                        bool rootsByPlannedDate, bool childrenByPlannedDate);
std::vector<const Task *> orderTaskTreeByMode(const std::vector<const Task *> &tasks, TaskSortMode mode);
std::vector<const Task *> taskTreeRoots(const std::vector<const Task *> &tasks);
// The places in `tasks` of `taskTreeRoots(tasks)`.
std::vector<std::size_t> taskTreeRootPositions(const std::vector<const Task *> &tasks);

// Open and completed roots among those whose id is in `ids`.
TaskRootCounts countTaskRoots(const std::vector<Task> &tasks, const std::set<qint64> &ids);

// The id and the ids of all its descendants, each once, in discovery order.
std::vector<qint64> taskTreeIds(qint64 taskId, const std::vector<Task> &tasks);

// The title shown for a subtask id; "Alt görev" when nothing names it.
QString taskTitleForId(qint64 id, const Task *currentTask, const std::vector<Task> &tasks,
                       const std::map<qint64, QString> &names);

} // namespace orvel
