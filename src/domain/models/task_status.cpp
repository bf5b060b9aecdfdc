/*
 * Turns a task status into its stored text and back; reading compares against what the writing
 * function returns, so the spellings sit in one switch.
 */
#include "domain/models/task_status.h"

namespace orvel {

TaskStatus TaskStatusCodec::fromValue(const std::optional<QString> &code)
{
    if (!code)
        return TaskStatus::active;
    for (TaskStatus status : {TaskStatus::active, TaskStatus::planned, TaskStatus::completed, TaskStatus::archived})
        if (*code == toValue(status))
            return status;
    // Absent or unknown text reads as active, and so does "Planned", since the comparison is
    // case-sensitive.
    return TaskStatus::active;
}

QString TaskStatusCodec::toValue(TaskStatus status)
{
    switch (status) {
    case TaskStatus::active: return QStringLiteral("active");
    case TaskStatus::planned: return QStringLiteral("planned");
    case TaskStatus::completed: return QStringLiteral("completed");
    case TaskStatus::archived: return QStringLiteral("archived");
    }
    return QStringLiteral("active");
}

} // namespace orvel
