#pragma once

#include "domain/models/task.h"
#include "features/shared/widgets/dashboard_card.h"

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

namespace orvel {

class TodayActionButton;
class TodayClampedLabel;
class TodayTimerButton;

// "today-focus-section": today's focus task with its estimate, the button that chooses or
// changes it (only while there are open tasks) and, with a focus task, its timer button. The
// running task's id reaches it on its own, so a ticking timer does not touch it.
class TodayFocusCard : public DashboardCard {
public:
    struct Actions {
        std::function<void()> choose;
        std::function<void(const Task &)> toggleTimer;
    };

    explicit TodayFocusCard(Actions actions, QWidget *parent = nullptr);

    void setContent(std::optional<Task> focusTask, bool hasOpenTasks, bool loading);
    void setRunningTaskId(std::optional<qint64> taskId);

private:
    void _showTimer();

    Actions _actions;
    std::optional<Task> _focus;
    std::optional<qint64> _running;

    QProgressBar *_loading;
    QWidget *_content;
    TodayClampedLabel *_title;
    QLabel *_estimate;
    TodayActionButton *_choose;
    TodayTimerButton *_timer;
};

} // namespace orvel
