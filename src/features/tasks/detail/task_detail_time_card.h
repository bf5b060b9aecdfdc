#pragma once

#include "domain/models/focus/focus_timer_state.h"
#include "domain/models/task.h"
#include "domain/models/time_entry.h"
#include "domain/services/task_tree_projection.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;

namespace orvel {

class ProviderContainer;
class TaskDetailRowList;
class TaskDetailTimeEntryModel;

// How many time entries the section lists at most, and how many more each load adds.
inline constexpr qint64 kTaskDetailTimeMaxLimit = 500;
inline constexpr qint64 kTaskDetailTimePageSize = 50;

// What the page hands the time section on every build.
struct TaskDetailTimeInputs {
    Task task;
    // The task's tree with its ids and titles.
    std::shared_ptr<const TaskTreeProjection> tree;
    // The stored total of the tree; none while it is not available.
    std::optional<qint64> totalSeconds{};
    // The first `limit` entries of the tree, newest first.
    std::vector<TimeEntry> entries{};
    bool hasMore = false;
    qint64 limit = kTaskDetailTimePageSize;
};

// The time of a task and its subtree: the total in large figures, one row per entry and a live
// row while the focus timer runs on a task of the tree, and the button for older entries. It
// follows the timer itself, through a value that stays constant unless the timer runs on a
// task of the tree, so a timer elsewhere repaints nothing here.
class TaskDetailTimeCard : public QWidget {
public:
    TaskDetailTimeCard(const ProviderContainer &container, std::function<void(const TimeEntry &)> deleteEntry,
                       std::function<void()> loadMore, QWidget *parent = nullptr);
    ~TaskDetailTimeCard() override;

    void setInputs(TaskDetailTimeInputs inputs);
    TaskDetailRowList *entryList() const { return _list; }

private:
    void _timerChanged(const FocusTimerState &state);
    void _render();

    std::optional<TaskDetailTimeInputs> _inputs;
    std::set<qint64> _treeIds;
    FocusTimerState _published; // as last published, for a tree that changes between ticks
    FocusTimerState _timer;     // narrowed to the tree: empty for any other target
    TaskDetailTimeEntryModel *_model;
    TaskDetailRowList *_list;
    QLabel *_total;
    QLabel *_empty;
    QPushButton *_loadMore;
    QLabel *_limitNote;
    struct Watching;
    std::unique_ptr<Watching> _watching;
};

// The timer state as the time section and the overtime warning see it: `state` while it runs
// on a task among `treeIds`, otherwise the empty state.
FocusTimerState taskDetailTimerOnTree(const FocusTimerState &state, const std::set<qint64> &treeIds);

} // namespace orvel
