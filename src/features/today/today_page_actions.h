#pragma once

#include "application/common/command_result.h"
#include "core/utils/clock.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/focus/today_focus_group.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"
#include "features/today/today_sections.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvel {

class FocusTimerCommands;
class ProviderContainer;

// What the today page's cards and rows start: each action runs one command or one timer
// operation and reports in the page's snack bar for 4 seconds. A command action marks its item
// busy (`busyChanged` hears of every change of the keys), does nothing while the item is busy,
// and runs its command on the next turn of the event loop, so the row shows that it is busy;
// nothing is shown once the page is gone. Commands never throw into the page.
class TodayPageActions {
public:
    TodayPageActions(QWidget *page, const ProviderContainer &container, Clock clock, std::function<void()> busyChanged);

    const TodayBusyKeys &busyKeys() const { return _busy; }

    void completeTask(const Task &task);
    void skipOverdueTask(const Task &task);
    void rescheduleTask(const Task &task);
    void rescheduleIdea(const CreatorContentIdea &idea);
    void incrementRoutine(const Routine &routine);
    void toggleTaskTimer(const Task &task);
    void toggleRoutineTimer(const Routine &routine);
    void toggleIdeaTimer(const CreatorContentIdea &idea);
    void chooseFocus(std::optional<qint64> focusTaskId, std::vector<TodayFocusGroup> groups);
    void setFocus(std::optional<qint64> taskId);

private:
    // A command's failure message, or nothing on success.
    using Command = std::function<std::optional<QString>()>;

    void _runCommand(const QString &key, const QString &failurePrefix, std::optional<QString> successText,
                     Command command);
    void _runTimer(const std::function<CommandResult<void>(const FocusTimerCommands &)> &action);
    void _show(const QString &text) const;

    QPointer<QWidget> _page;
    const ProviderContainer &_container;
    Clock _clock;
    std::function<void()> _busyChanged;
    TodayBusyKeys _busy;
};

} // namespace orvel
