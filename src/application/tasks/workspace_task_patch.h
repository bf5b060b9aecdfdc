#pragma once

#include "domain/models/task.h"

#include <optional>
#include <vector>

namespace orvel {

// The workspace list (`listWorkspace`'s rows in its order) after a write that changed the row
// of task `id` alone, given that row as stored now (none when it is gone): the row replaced
// where it stands, or dropped when it left the workspace (archived, moved into a routine).
// None when only a reload can tell the answer: the row entered the list, or changed a field
// the list is ordered by.
std::optional<std::vector<Task>> patchWorkspaceTask(const std::vector<Task> &loaded, qint64 id,
                                                    const std::optional<Task> &stored);

} // namespace orvel
