#pragma once

#include "features/tasks/tree/row/task_row_facts.h"
#include "features/tasks/tree/row/task_row_measures.h"

#include <QPoint>
#include <QRect>
#include <vector>

namespace orvel {

// The parts of a task row that react or explain themselves.
enum class TaskRowControl {
    none, frame, handle, checkbox, title, prioritize, edit, subtask, defer, timer, remove,
    created, routineDay, planned, overtime, chip, assignmentName, inlineBar, progress,
};

// Where everything of one task row lies. One function places it, and painting, sizing,
// hit-testing and tool tips all read the same result.
struct TaskRowGeometry {
    QRect cell;  // the row's share of the list, its full height included
    QRect frame; // the bordered box
    QRect handle, checkbox, title, prioritize, edit, subtask, defer, timer, remove;
    QRect created, routineDay, planned, overtime, chip, assignmentName;
    QRect inlineBar, progress;
    std::vector<TaskRowTextWidths::Line> titleLines; // one line, to be elided, on dense rows
    int height = 0;

    QRect rectOf(TaskRowControl control) const;
    // The control at `point`, `frame` elsewhere on the box, `none` outside it.
    TaskRowControl controlAt(QPoint point) const;
};

// Lays out the row of `facts` at the top of `cell`, as wide as `cell` (its height is not read).
TaskRowGeometry taskRowGeometry(const QRect &cell, const TaskRowFacts &facts, const TaskRowMeasures &measures);

// The look's fixed sizes that the painter needs as well.
inline constexpr int kTaskRowIndentPerDepth = 22;
inline constexpr int kTaskRowCornerRadius = 6;
inline constexpr int kTaskRowIconSize = 18;
inline constexpr int kTaskRowHandleIconSize = 17;
inline constexpr int kTaskRowChipIconSize = 13;
inline constexpr int kTaskRowChipArrowSize = 14;
inline constexpr int kTaskRowChipMaxWidth = 180;
inline constexpr int kTaskRowBadgeIconSize = 14;

// The chip's parts: icon, gap, label, gap, arrow, within its side insets.
struct TaskRowChipParts {
    QRect icon, label, arrow;
};
TaskRowChipParts taskRowChipParts(const QRect &chip);

} // namespace orvel
