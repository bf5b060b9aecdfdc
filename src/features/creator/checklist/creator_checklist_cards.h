#pragma once

#include "domain/models/creator/creator_idea_task.h"

#include <QToolButton>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace orvel {

// What the task menu of a checklist row offers, in menu order.
enum class CreatorChecklistCardAction { edit, addSubtask, moveUp, moveDown, deleteTask };

// One card: a top-level to-do and its to-do descendants with their depth below it (paragraphs
// in between are not shown and add no depth).
struct CreatorChecklistGroup {
    struct Entry {
        CreatorIdeaTask task;
        int depth = 1;
    };
    CreatorIdeaTask root;
    std::vector<Entry> entries;
};

// The cards of an idea's blocks in document order. A parent that is not among the blocks makes
// a top-level block; blocks whose parents form a cycle follow every other card.
std::vector<CreatorChecklistGroup> projectCreatorChecklistGroups(const std::vector<CreatorIdeaTask> &tasks);

// The "Görev eylemleri" button and its menu; choosing an entry hands its action on.
class CreatorTaskActionMenu : public QToolButton {
public:
    CreatorTaskActionMenu(std::function<void(CreatorChecklistCardAction)> onSelected, bool compact,
                          QWidget *parent = nullptr);
};

// The cards view of an idea: one card per top-level to-do, in one lane below 900 px and two
// from there on, with dense rows from 600 px. Each row ticks its item, runs the timer on it and
// opens the task menu; the view writes nothing itself.
class CreatorChecklistCards : public QWidget {
public:
    struct Callbacks {
        std::function<void(const CreatorIdeaTask &)> toggleCompleted;
        std::function<void(const CreatorIdeaTask &)> toggleTimer;
        std::function<void(const CreatorIdeaTask &, CreatorChecklistCardAction)> action;
    };

    explicit CreatorChecklistCards(Callbacks callbacks, QWidget *parent = nullptr);

    void setInputs(std::vector<CreatorIdeaTask> tasks, std::optional<qint64> runningTaskId,
                   std::map<qint64, qint64> taskSeconds);
    int laneCount() const { return _laneCount; }
    bool isDense() const { return _dense; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    QWidget *_card(const CreatorChecklistGroup &group);
    QWidget *_row(const CreatorIdeaTask &task, int depth);

    Callbacks _callbacks;
    std::vector<CreatorIdeaTask> _tasks;
    std::optional<qint64> _runningTaskId;
    std::map<qint64, qint64> _taskSeconds;
    QWidget *_content = nullptr;
    int _laneCount = 0;
    bool _dense = false;
};

} // namespace orvel
