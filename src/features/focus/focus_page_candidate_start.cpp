#include "features/focus/focus_page_candidate_start.h"

#include "services/focus_timer/focus_timer_controller.h"

namespace orvel {

void startFocusCandidate(FocusTimerController &timer, const FocusCandidate &candidate)
{
    switch (candidate.kind()) {
    case FocusCandidateKind::contentIdea:
        if (candidate.idea())
            timer.toggleCreatorIdea(*candidate.idea());
        return;
    case FocusCandidateKind::routine:
        if (candidate.routine())
            timer.toggleRoutine(*candidate.routine());
        return;
    case FocusCandidateKind::task:
        if (candidate.task())
            timer.toggleTask(*candidate.task());
        return;
    }
}

} // namespace orvel
