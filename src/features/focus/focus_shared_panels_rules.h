#pragma once

#include "core/utils/instant.h"
#include "domain/models/focus/focus_candidate.h"
#include "domain/models/focus/focus_navigation_target.h"
#include "domain/models/focus/focus_timer_snapshot.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvel {

// What a candidate's play or stop button asks for: the timer toggled on that candidate.
using FocusCandidateStart = std::function<void(const FocusCandidate &candidate)>;

// The ranked candidates that belong to the local day of `now`, in rank order: tasks planned
// (or, for a routine's task, dated) that day, every routine, and content ideas planned that day;
// the first `limit` of them.
std::vector<FocusCandidate> buildTodayFocusCandidates(const std::vector<FocusCandidate> &ranked, const Instant &now,
                                                      std::size_t limit = SIZE_MAX);

// The timer's kind for the candidate's own record.
TimerTargetType focusCandidateTimerKind(FocusCandidateKind kind);

// Whether the timer runs on the candidate's own record; a timer on an idea's block, a category
// or a platform runs on none of them.
bool isFocusCandidateRunning(const FocusTimerSnapshot &timer, const FocusCandidate &candidate);

FocusNavigationTarget focusNavigationTargetForCandidate(const FocusCandidate &candidate);

// The score a panel's bars are measured against: its best candidate's, at least 1.
qint64 focusPanelHighestScore(const std::vector<FocusCandidate> &shown);

// The line under a candidate's score: its context, its priority and the reasons it was ranked for.
QString focusCandidateDetail(const FocusCandidate &candidate);

// The 1 px lines a cell of the prioritisation grid draws: on its right unless it ends a row (a
// lone last cell that spans the row ends it), along its bottom unless it stands in the last row.
struct FocusGridCellLines {
    bool right = false;
    bool bottom = false;
    bool operator==(const FocusGridCellLines &) const = default;
};
FocusGridCellLines focusGridCellLines(int index, int count, int columns);

} // namespace orvel
