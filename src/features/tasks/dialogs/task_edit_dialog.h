#pragma once

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvel {

class Task;

// "Görevi düzenle": the title, description, planned and hard due days and the prioritised
// flag of a task that belongs to no series. Stores nothing: `onResult` gets the edited copy
// (title and description trimmed, updated now), or nothing when the user backed out or
// dismissed it. A blank title cannot be saved.
QDialog *showTaskEditDialog(QWidget *context, const Task &task, std::function<void(std::optional<Task>)> onResult);

} // namespace orvel
