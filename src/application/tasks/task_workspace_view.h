#pragma once

#include "domain/models/task.h"

#include <vector>

namespace orvel {

// The workspace and routine tasks in one display order: the current focus first, then
// sort key, creation time and id.
std::vector<Task> buildTaskWorkspaceView(const std::vector<Task> &routineTasks, const std::vector<Task> &workspaceTasks);

} // namespace orvel
