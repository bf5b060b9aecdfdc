#pragma once

#include "domain/models/focus/focus_navigation_target.h"
#include "domain/models/focus/work_time_row.h"
#include "domain/services/overtime_signal.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// What the work time cards compute from their rows before drawing them.

// How full each row's bar is, in the rows' order: a top-level row against the largest
// top-level row, a subcategory against its parent's row (or that largest row when the parent
// has none). Not clamped; a section without top-level rows compares with 1 second.
std::vector<double> focusWorkTimeFractions(const std::vector<WorkTimeRow> &rows);

// What a tap on the row opens: its category or its platform, named by the id after the last
// ":" of its key; nothing for the uncategorized and the unassigned rows.
std::optional<FocusNavigationTarget> focusWorkTimeRowTarget(const WorkTimeRow &row);

// «4 oturum · Oturum başına 22 dk», or "Henüz tamamlanmış oturum yok" without a session.
QString focusWorkTimeSessionText(const WorkTimeRow &row);

// The row's time against the baseline of its priority, read as a platform's, a content
// idea's (the unassigned creator row) or a category's.
OvertimeSignal focusWorkTimeSignal(const WorkTimeRow &row);

// The name a row's widget goes by: "focus-work-time-row-category-12",
// "focus-work-time-row-creator-unassigned".
QString focusWorkTimeRowName(const WorkTimeRow &row);

} // namespace orvel
