#pragma once

#include "application/common/command_result.h"
#include "domain/models/routine.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/task.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class FocusTimerCommands;
class ProviderContainer;

// What the routines page does for its cards: each action asks first where it must, runs one
// command or timer operation, and shows a refusal or an error in the window's snack bar for
// 4 seconds with the command's message; a deleted routine says "Rutin silindi.". Nothing is
// shown once the page is gone.
class RoutineActions {
public:
    RoutineActions(QWidget *page, const ProviderContainer &container);

    void deleteRoutine(const Routine &routine);
    void deleteTimeEntry(const RoutineTimeEntry &entry);
    void openSettings(const Routine &routine);
    void assign(const Routine &routine, const QString &value);
    void changeCompletion(const Routine &routine, const QDate &day, int step);
    // Whether the task was created.
    bool addTask(const Routine &routine, const QDate &day, const QString &title);
    void toggleTask(const Task &task);
    void editTask(const Task &task);
    void deleteTask(const Task &task);
    void toggleRoutineTimer(const Routine &routine);
    void toggleTaskTimer(const Task &task);

    // A message of the page, unless the page is gone.
    void show(const QString &message) const;
    // Runs a command (its failure message, or nothing on success) and shows its failure;
    // whether it succeeded.
    bool run(const std::function<std::optional<QString>()> &command) const;

private:
    void _runTimer(const std::function<CommandResult<void>(const FocusTimerCommands &)> &action) const;

    QPointer<QWidget> _page;
    const ProviderContainer &_container;
};

} // namespace orvel
