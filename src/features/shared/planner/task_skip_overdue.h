#pragma once

#include <QString>
#include <optional>

namespace orvel {

class ProviderContainer;
class Task;

// Skips the overdue occurrences of the task's recurring series, without asking; answers the
// text to show when the task has no series or the command failed.
std::optional<QString> skipOverdueRecurringTask(const ProviderContainer &container, const Task &task);

} // namespace orvel
