/*
 * Turns a candidate into the timer toggle that fits its kind and passes that command's own result
 * back to the caller.
 */
#include "features/focus/focus_page_candidate_start.h"

#include "services/focus_timer/focus_timer_commands.h"

namespace orvel {

CommandResult<void> startFocusCandidate(const FocusTimerCommands &timer, const FocusCandidate &candidate)
{
    switch (candidate.kind()) {
    case FocusCandidateKind::contentIdea:
        if (candidate.idea())
            return timer.toggleCreatorIdea(*candidate.idea());
        break;
    case FocusCandidateKind::routine:
        if (candidate.routine())
            return timer.toggleRoutine(*candidate.routine());
        break;
    case FocusCandidateKind::task:
        if (candidate.task())
            return timer.toggleTask(*candidate.task());
        break;
    }
    // Reached when the record for the candidate's kind is absent: no timer command runs, and the
    // caller gets success.
    return CommandSuccess<void>{};
}

} // namespace orvel
