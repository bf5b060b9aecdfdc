#pragma once

#include "providers/container/async_value.h"
#include "providers/container/watched_value.h"
#include "domain/models/task.h"
#include "domain/services/task_index.h"

#include <optional>
#include <vector>

namespace orvel {

class ProviderContainer;

// The index of the workspace task list a page shows. The index made where the list was loaded
// serves whenever it indexes that very list. While it is still being made for a newer list, or
// the page still shows an older one, the page indexes its own list, once per list. The
// container must outlive it.
class WorkspaceTaskIndex {
public:
    explicit WorkspaceTaskIndex(const ProviderContainer &container);

    // The index of `tasks`; an empty index while `tasks` holds no value. Used at once: an index
    // that arrives later may take its place.
    const TaskIndex &of(const AsyncValue<std::vector<Task>> &tasks);

private:
    WatchedValue<IndexedTaskList> _shared;
    std::optional<IndexedTaskList> _own;
};

} // namespace orvel
