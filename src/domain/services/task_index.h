#pragma once

#include "domain/models/task.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orvel {

// Tasks by id with each task's children, made once per task list, so a builder that runs every
// second walks only the tasks its records name instead of the whole list. A repeated id keeps
// its last task. The pointers are into the list, which must outlive the index.
class TaskIndex {
public:
    explicit TaskIndex(const std::vector<Task> &tasks);

    const Task *find(qint64 id) const;
    bool contains(qint64 id) const { return find(id) != nullptr; }
    // The stored tasks whose parent is `id`, in the list's order; empty for a parent the list
    // does not hold.
    const std::vector<const Task *> &children(qint64 id) const;

private:
    static constexpr std::uint32_t kNoChildren = UINT32_MAX;
    // One open-addressed table in one allocation: a page's list of 100,000 tasks is indexed
    // again whenever it changes, and a node per task made that the larger part of the page's
    // build.
    struct Slot {
        qint64 id = 0;
        const Task *task = nullptr; // null: the slot is free
        std::uint32_t children = kNoChildren;
    };

    // The slot that holds `id`, or the free slot where it would go.
    const Slot &_slotFor(qint64 id) const;
    Slot &_slotFor(qint64 id) { return const_cast<Slot &>(std::as_const(*this)._slotFor(id)); }

    std::vector<Slot> _slots;
    std::vector<std::vector<const Task *>> _children;
};

// A task list with its index, made together off the UI thread where the list is loaded, so the
// pages that follow the list share one index instead of each making its own. The list is
// shared, not copied, and `indexes` tells whether this is the index of a given list object.
class IndexedTaskList {
public:
    explicit IndexedTaskList(std::shared_ptr<const std::vector<Task>> tasks);

    const std::vector<Task> &tasks() const { return *_tasks; }
    const TaskIndex &index() const { return _index; }
    bool indexes(const std::vector<Task> &tasks) const { return _tasks.get() == &tasks; }

private:
    std::shared_ptr<const std::vector<Task>> _tasks;
    TaskIndex _index;
};

} // namespace orvel
