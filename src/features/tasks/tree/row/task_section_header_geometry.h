#pragma once

#include "features/tasks/tree/task_reorder_wiring.h"

#include <QPoint>
#include <QRect>
#include <QString>

namespace orvel {

// What the header row of one section shows.
struct TaskSectionHeaderFacts {
    int sectionIndex = 0;
    int depth = 0;
    bool dense = false;
    QString label;
    bool hasCategory = false;
    TaskSectionReorder reorder;
    bool showDefer = false;    // grouping is on and the section has a category
    bool deferEnabled = false; // manual ordering is allowed
};

TaskSectionHeaderFacts taskSectionHeaderFacts(const TaskTreeBuild &build, int sectionIndex, bool groupByCategory,
                                              bool dense);

enum class TaskSectionHeaderControl { none, box, handle, defer };

// Where the parts of a header row lie, for painting, hit-testing and tool tips alike.
struct TaskSectionHeaderGeometry {
    QRect box;
    QRect handle; // empty without a handle
    QRect folder, label, defer;
    int height = 0; // the gap below the box included

    TaskSectionHeaderControl controlAt(QPoint point) const;
};

TaskSectionHeaderGeometry taskSectionHeaderGeometry(const QRect &row, const TaskSectionHeaderFacts &facts);

inline constexpr int kTaskSectionHeaderIconSize = 17;

} // namespace orvel
