#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/focus/work_time_row.h"
#include "domain/models/focus/work_time_summary.h"

#include <vector>

namespace orvel {

// The work-time view from the stored focus statistics: one row per category of the
// tree that holds time (with its descendants' time), one per platform with time, and
// rows for time without a category and creator time without a platform. `workspace`
// is null while the creator feature is off. The running timer is not counted here.
WorkTimeSummary buildWorkTimeSummary(const std::vector<Category> &categories, const CreatorWorkspace *workspace,
                                     const FocusTimeSnapshot &snapshot);

// Display order of rows: more seconds first, then the lower-cased label.
int compareWorkTimeRows(const WorkTimeRow &a, const WorkTimeRow &b);

// Shared row texts of the work-time view.
WorkTimeRow uncategorizedWorkTimeRow(qint64 seconds, qint64 sessionCount);
WorkTimeRow unassignedCreatorWorkTimeRow(qint64 seconds, qint64 sessionCount, qint64 priority = 3);
WorkTimeRow platformWorkTimeRow(qint64 platformId, const QString &name, qint64 priority, qint64 seconds,
                                qint64 sessionCount);
QString platformFallbackName(qint64 platformId);

} // namespace orvel
