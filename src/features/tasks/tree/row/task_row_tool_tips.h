#pragma once

#include "features/tasks/tree/row/task_row_geometry.h"
#include "features/tasks/tree/row/task_section_header_geometry.h"

#include <QString>

namespace orvel {

// What hovering a part of a task row explains; empty where nothing is said.
QString taskRowToolTip(TaskRowControl control, const TaskRowFacts &facts, bool timerRunning);

QString taskSectionHeaderToolTip(TaskSectionHeaderControl control);

} // namespace orvel
