#pragma once

#include "domain/models/archived_task_page.h"
#include "domain/models/task.h"
#include "domain/models/task_status.h"

#include <optional>
#include <vector>

namespace orvel {

// The planner's tasks: reads, edits, order, current focus, status changes and the trash.
class TaskRepository {
public:
    virtual ~TaskRepository() = default;

    virtual std::optional<Task> findById(qint64 id) = 0;
    // The marked task, unless it is completed or archived.
    virtual std::optional<Task> currentFocus() = 0;
    // Tasks outside routines that are not archived, the current focus first, then manual order.
    virtual std::vector<Task> listWorkspace() = 0;
    // Routine tasks that are not archived, by routine, then manual order.
    virtual std::vector<Task> listRoutineTasks() = 0;
    // The task and all its descendants of every status, in manual order.
    virtual std::vector<Task> listTree(qint64 rootId) = 0;

    // Stores a new task; without an explicit sort order it goes to the end of its siblings.
    virtual Task create(const Task &task) = 0;
    // Writes the fields `edited` changed from `opened` (the task as the editing screen read it)
    // over the row as stored now; a field changed elsewhere to another value refuses the write.
    virtual Task update(const Task &edited, const Task &opened) = 0;
    // Moves the task and its whole subtree to one category or one platform, or to neither.
    virtual Task setAssignment(qint64 taskId, std::optional<qint64> categoryId, std::optional<qint64> platformId) = 0;
    virtual Task setPrioritized(qint64 taskId, bool prioritized) = 0;
    // Marks the one current focus task, or clears the mark without an id.
    virtual void setCurrentFocus(std::optional<qint64> taskId) = 0;
    virtual void deferToEnd(qint64 taskId) = 0;
    // Writes a new manual order for the children of `parentId` (the roots without one),
    // refused when the stored order is no longer `expectedOrder`.
    virtual void reorderSiblings(const std::vector<qint64> &expectedOrder, const std::vector<qint64> &newOrder,
                                 std::optional<qint64> parentId) = 0;

    virtual Task setStatus(qint64 taskId, TaskStatus status) = 0;
    virtual Task complete(qint64 taskId) = 0;
    // Moves one task to the trash, remembering its status.
    virtual Task archive(qint64 taskId) = 0;
    virtual void archiveTree(qint64 taskId) = 0;
    virtual void restoreTree(qint64 taskId) = 0;
    // Deletes the task and all its descendants, whatever their status.
    virtual void deleteTree(qint64 taskId) = 0;
    // Deletes every archived task outside routines.
    virtual void emptyTrash() = 0;
    // The number of trash roots.
    virtual qint64 countArchived() = 0;
    virtual ArchivedTaskPage listArchivedPage(qint64 rootLimit, qint64 rootOffset) = 0;
};

} // namespace orvel
