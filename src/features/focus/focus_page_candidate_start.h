#pragma once

#include "domain/models/focus/focus_candidate.h"

namespace orvel {

class FocusTimerController;

// Toggles the timer on the candidate's own record: it stops when it runs there and starts there
// otherwise. Throws what the timer throws.
void startFocusCandidate(FocusTimerController &timer, const FocusCandidate &candidate);

} // namespace orvel
