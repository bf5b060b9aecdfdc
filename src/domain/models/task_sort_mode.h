#pragma once

namespace orvel {

// The user's order of the task list.
enum class TaskSortMode { manual, plannedDate, createdAt };

} // namespace orvel
