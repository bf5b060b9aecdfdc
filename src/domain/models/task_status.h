#pragma once

#include <QString>
#include <optional>

namespace orvel {

// A task's state; a task in the trash is archived.
enum class TaskStatus { active, planned, completed, archived };

// The stored codes of TaskStatus: the value's name.
class TaskStatusCodec {
public:
    // The status whose code equals `code` exactly; anything else, and no code, is active.
    static TaskStatus fromValue(const std::optional<QString> &code);
    static QString toValue(TaskStatus status);
};

} // namespace orvel
