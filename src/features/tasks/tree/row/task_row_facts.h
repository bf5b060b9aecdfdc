#pragma once

#include "domain/services/overtime_signal.h"
#include "features/tasks/tree/task_reorder_wiring.h"
#include "features/tasks/tree/task_tree_view.h"

#include <QString>
#include <optional>

namespace orvel {

// The assignment chip of a top-level row: what it is filed under.
struct TaskRowChip {
    enum class Icon { folder, globe, assignment };
    QString label;
    Icon icon = Icon::assignment;
    bool assigned = false;
};

// The days of a row's second line.
enum class TaskRowDay { created, routine, planned };
// "Eklendi: 05.03.2026", "Rutin günü: …", "Planlanan: …".
QString taskRowDayText(TaskRowDay day, const Instant &instant);

// What one task row shows, decided from the build and the row context alone; painting, sizing
// and hit-testing all start from it.
struct TaskRowFacts {
    const Task *task = nullptr;
    int sectionIndex = 0;
    int depth = 1; // indentation level: the row's depth in the list plus one
    bool dense = false;
    bool highlighted = false;
    bool reorderable = false; // a handle, and a drop target for the rows it accepts
    bool canDefer = false;
    bool inlineBar = false;
    OvertimeSignal overtime;
    std::optional<TaskRowChip> chip; // top-level rows
    QString assignmentName;          // subtasks: their category's or platform's name
    std::optional<double> progress;  // the completed share of the subtree, when a child is shown

    bool isRoutine() const { return task->routineId().has_value(); }
    bool isCompleted() const { return task->status() == TaskStatus::completed; }
    bool warns() const;
    qint64 id() const { return task->id().value_or(0); }
};

// The build every row of it looks up, with its reorder index. Holds `build` by reference.
class TaskRowBuildIndex {
public:
    explicit TaskRowBuildIndex(const TaskTreeBuild &build);

    const TaskTreeBuild &build() const { return _build; }
    const TaskRowReorderIndex &reorder() const { return _reorder; }

private:
    const TaskTreeBuild &_build;
    TaskRowReorderIndex _reorder;
};

TaskRowFacts taskRowFacts(const Task &task, int depth, int sectionIndex, bool dense, const TaskRowBuildIndex &index,
                          const TaskTreeRowContext &context);

// The chip's label, icon and look: the task's category or platform when the lists know it.
TaskRowChip taskRowChip(const Task &task, const std::vector<Category> &categories,
                        const std::vector<CreatorPlatform> &platforms);

// "25% alt görev tamamlandı": the share in whole percent, halves away from zero.
QString taskSubtaskProgressToolTip(double progress);

} // namespace orvel
