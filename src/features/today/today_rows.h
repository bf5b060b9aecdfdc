#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;

namespace orvel {

class BusyCircle;
class TodayActionButton;
class TodayTimerButton;

// The rows of the today page's lists. A row keeps no state of its own: the page tells it
// whether its item is busy (an action on it runs) and whether the timer runs on it, and it
// changes only what shows those. Keys end with the item's id.

struct TodayRoutineRowInputs {
    Routine routine;
    Instant now;
    qint64 completions = 0;
    qint64 seconds = 0;
    bool busy = false;
    bool running = false;
};

struct TodayRoutineRowActions {
    std::function<void()> increment;
    std::function<void()> toggleTimer;
};

// "today-routine-<id>": the title over the day's progress; the timer button and, for a routine
// counted by repetitions on that day, "Bir tekrar tamamla". While busy a spinner stands for both.
class TodayRoutineRow : public QWidget {
public:
    TodayRoutineRow(const TodayRoutineRowInputs &inputs, TodayRoutineRowActions actions, QWidget *parent = nullptr);

    void setBusy(bool busy);
    void setRunning(bool running);

private:
    QString _busyKey;
    BusyCircle *_busy = nullptr; // made when first busy
    TodayTimerButton *_timer;
    TodayActionButton *_increment = nullptr;
};

struct TodayTaskRowInputs {
    Task task;
    bool isFocus = false;
    bool busy = false;
    bool running = false;
    std::optional<QString> detail{}; // the overdue detail
    bool canReschedule = false;
    bool canSkip = false;
};

struct TodayTaskRowActions {
    std::function<void()> complete;
    std::function<void()> toggleTimer;
    std::function<void()> reschedule;
    std::function<void()> skip;
};

// "today-task-<id>": an unchecked check box (a spinner while busy), the title with the detail
// and the estimate, "ODAK" for the focus task, the reschedule and skip buttons of an overdue
// task (disabled while busy) and the timer button, which a busy row keeps.
class TodayTaskRow : public QWidget {
public:
    TodayTaskRow(const TodayTaskRowInputs &inputs, TodayTaskRowActions actions, QWidget *parent = nullptr);

    void setBusy(bool busy);
    void setRunning(bool running);

private:
    QString _busyKey;
    QCheckBox *_check;
    BusyCircle *_busy = nullptr; // made when first busy
    TodayActionButton *_reschedule = nullptr;
    TodayActionButton *_skip = nullptr;
    TodayTimerButton *_timer;
};

struct TodayIdeaRowInputs {
    CreatorContentIdea idea;
    QString keyPrefix; // "today-overdue-idea" or "today-upcoming-idea"
    QString detail;
    bool busy = false;
    bool running = false;
};

struct TodayIdeaRowActions {
    std::function<void()> toggleTimer;
    std::function<void()> reschedule;
    std::function<void()> open{}; // a click on the row outside its buttons; none leaves it inert
};

// "<prefix>-<id>": the critical or light-bulb icon, the title over the detail, the reschedule
// button (a spinner while busy) and the timer button.
class TodayIdeaRow : public QWidget {
public:
    TodayIdeaRow(const TodayIdeaRowInputs &inputs, TodayIdeaRowActions actions, QWidget *parent = nullptr);

    void setBusy(bool busy);
    void setRunning(bool running);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _open;
    QString _busyKey;
    BusyCircle *_busy = nullptr; // made when first busy
    TodayActionButton *_reschedule;
    TodayTimerButton *_timer;
};

// «Tahmin: 25 dk» for a task with an estimate.
std::optional<QString> todayEstimateText(const Task &task);

} // namespace orvel
