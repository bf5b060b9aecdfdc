#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QString>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace orvel {

class Task;

// The choices of a task's context menu, in the order the callers dispatch on.
enum class TaskMenuAction { edit, convertToRecurring, tags, skipOverdue, copy, prioritize, defer, deleteTask };

struct TaskMenuEntry {
    TaskMenuAction action;
    QString label;
    OrvelIcon icon;
    bool operator==(const TaskMenuEntry &other) const = default;
};

// The entries of `task`'s menu in order, "Çöp kutusuna taşı" always last. A root task of no
// series and no routine can become a recurring one; an overdue series occurrence (judged
// against the current local time) offers to skip its past occurrences; a routine's task
// cannot be prioritised or deferred, and no task is deferred without `allowDefer`.
std::vector<TaskMenuEntry> taskMenuEntries(const Task &task, bool allowDefer = true);

// The popup of `entries`, 48 px rows with a divider before the last; each action carries
// its entry's TaskMenuAction (read back with taskMenuActionOf). It deletes itself once hidden.
QMenu *createTaskMenu(const std::vector<TaskMenuEntry> &entries, QWidget *parent);
std::optional<TaskMenuAction> taskMenuActionOf(const QAction *action);

} // namespace orvel
