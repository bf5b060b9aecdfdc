#include "domain/services/task_index.h"

namespace orvel {

TaskIndex::TaskIndex(const std::vector<Task> &tasks) : _slots(2 * tasks.size() + 1)
{
    // A task's fields live apart from the list, and waiting on memory for them was most of the
    // index's time: each is read once (not again for the children), and asked for a few tasks
    // ahead so that the reads overlap.
    constexpr std::size_t kReadAhead = 8;
    std::vector<std::pair<qint64, const Task *>> childOf;
    for (std::size_t at = 0; at < tasks.size(); ++at) {
        if (at + kReadAhead < tasks.size())
            __builtin_prefetch(&tasks[at + kReadAhead].fields());
        const Task &task = tasks[at];
        if (!task.id())
            continue;
        Slot &slot = _slotFor(*task.id());
        slot.id = *task.id();
        slot.task = &task;
        if (task.parentId())
            childOf.emplace_back(*task.parentId(), &task);
    }
    for (const auto &[parentId, child] : childOf) {
        Slot &parent = _slotFor(parentId);
        if (!parent.task)
            continue;
        if (parent.children == kNoChildren) {
            parent.children = std::uint32_t(_children.size());
            _children.emplace_back();
        }
        _children[parent.children].push_back(child);
    }
}

const TaskIndex::Slot &TaskIndex::_slotFor(qint64 id) const
{
    // Fibonacci hashing spreads ids that follow a pattern as evenly as consecutive ones. At
    // most half the slots are taken, so a free one always ends the walk.
    const std::uint64_t hash = std::uint64_t(id) * 0x9E3779B97F4A7C15ULL;
    std::size_t position = std::size_t(hash % _slots.size());
    while (_slots[position].task && _slots[position].id != id)
        position = position + 1 == _slots.size() ? 0 : position + 1;
    return _slots[position];
}

const Task *TaskIndex::find(qint64 id) const { return _slotFor(id).task; }

const std::vector<const Task *> &TaskIndex::children(qint64 id) const
{
    static const std::vector<const Task *> none;
    const Slot &slot = _slotFor(id);
    return slot.children == kNoChildren ? none : _children[slot.children];
}

IndexedTaskList::IndexedTaskList(std::shared_ptr<const std::vector<Task>> tasks)
    : _tasks(std::move(tasks)), _index(*_tasks)
{
}

} // namespace orvel
