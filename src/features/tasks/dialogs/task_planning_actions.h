#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class ProviderContainer;
class Task;

// The flows behind the task menu and the recurrence buttons. Each opens its dialogs over
// `context`, runs one command and answers once with the text the caller shows (a refusal or a
// failure), or with nothing on success or when the user cancelled. A flow whose `context` is
// gone by the time a dialog closes answers nothing. No flow shows a message itself.
using PlanningAnswer = std::function<void(std::optional<QString> message)>;

void editTaskWithPlanning(QWidget *context, const ProviderContainer &container, const Task &task, PlanningAnswer answer);
void archiveTaskWithPlanning(QWidget *context, const ProviderContainer &container, const Task &task,
                             PlanningAnswer answer);
void convertTaskToRecurring(QWidget *context, const ProviderContainer &container, const Task &task,
                            PlanningAnswer answer);
void createRecurringTask(QWidget *context, const ProviderContainer &container, PlanningAnswer answer);
void editTaskTags(QWidget *context, const ProviderContainer &container, const Task &task, PlanningAnswer answer);

} // namespace orvel
