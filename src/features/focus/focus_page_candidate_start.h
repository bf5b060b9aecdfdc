#pragma once

#include "application/common/command_result.h"
#include "domain/models/focus/focus_candidate.h"

namespace orvel {

class FocusTimerCommands;

// Toggles the timer on the candidate's own record: it stops when it runs there and starts there
// otherwise. A candidate without its record changes nothing.
CommandResult<void> startFocusCandidate(const FocusTimerCommands &timer, const FocusCandidate &candidate);

} // namespace orvel
