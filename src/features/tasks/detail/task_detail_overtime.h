#pragma once

#include "domain/models/focus/focus_timer_state.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <set>

namespace orvel {

class OvertimeWarning;
class ProviderContainer;

// What the live overtime warning weighs.
struct TaskDetailOvertimeInputs {
    std::optional<qint64> estimatedMinutes{};
    std::set<qint64> treeIds{};
    // The stored total of the tree, or the sum of the shown entries while it is not available.
    qint64 trackedSeconds = 0;
    qint64 categoryPriority = 1;
};

// The full overtime badge under the task's header, shown from a score of 30 of the tracked time
// plus the running timer's seconds on a task of the tree; it follows the timer itself and hides
// below 30.
class TaskDetailOvertimeWarning : public QWidget {
public:
    explicit TaskDetailOvertimeWarning(const ProviderContainer &container, QWidget *parent = nullptr);
    ~TaskDetailOvertimeWarning() override;

    void setInputs(TaskDetailOvertimeInputs inputs);
    // The badge shown, or null below the score of 30.
    OvertimeWarning *badge() const { return _badge; }

private:
    void _timerChanged(const FocusTimerState &state);
    void _render();

    TaskDetailOvertimeInputs _inputs;
    FocusTimerState _timer; // as last published, for a tree that changes between ticks
    qint64 _liveSeconds = 0;
    int _shownScore = -1;
    OvertimeWarning *_badge = nullptr;
    struct Watching;
    std::unique_ptr<Watching> _watching;
};

} // namespace orvel
