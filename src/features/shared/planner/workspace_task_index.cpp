#include "features/shared/planner/workspace_task_index.h"

#include "providers/container/provider_container.h"
#include "providers/read_models/task_read_model_providers.h"

#include <memory>

namespace orvel {

WorkspaceTaskIndex::WorkspaceTaskIndex(const ProviderContainer &container)
{
    // Only read when the page next asks: an index that arrives indexes a list the page already
    // shows, so nothing on screen changes with it.
    _shared.watch(container, workspaceTaskIndexProvider, [] {});
}

const TaskIndex &WorkspaceTaskIndex::of(const AsyncValue<std::vector<Task>> &tasks)
{
    static const IndexedTaskList none(std::make_shared<const std::vector<Task>>());
    if (!tasks.hasValue())
        return none.index();
    const std::vector<Task> &list = tasks.value();
    if (const IndexedTaskList *shared = _shared.value(); shared && shared->indexes(list)) {
        _own.reset();
        return shared->index();
    }
    if (!_own || !_own->indexes(list))
        _own.emplace(tasks.shared());
    return _own->index();
}

} // namespace orvel
