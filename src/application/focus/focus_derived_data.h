#pragma once

#include "domain/models/focus/focus_candidate.h"
#include "domain/models/focus/work_time_summary.h"

#include <vector>

namespace orvel {

// What the focus page derives from the stored focus statistics: the work-time summary
// and the ranked candidates to work on next.
struct FocusDerivedData {
    WorkTimeSummary workTime;
    std::vector<FocusCandidate> candidates;
};

} // namespace orvel
