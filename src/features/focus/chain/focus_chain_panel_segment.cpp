/*
 * Maps a chain's segment to the navigation target that opens it, kind by kind, and hands its
 * target id and parent idea id on unchanged.
 */
#include "features/focus/chain/focus_chain_panel_segment.h"

namespace orvel {

FocusNavigationTarget focusChainSegmentTarget(const FocusChainSegment &segment)
{
    FocusNavigationTargetKind kind = FocusNavigationTargetKind::task;
    // Without a default branch the compiler can warn when a new kind is not handled; a value
    // matching no case stays a task.
    switch (segment.kind()) {
    case FocusChainTargetKind::task:
        kind = FocusNavigationTargetKind::task;
        break;
    case FocusChainTargetKind::routine:
        kind = FocusNavigationTargetKind::routine;
        break;
    case FocusChainTargetKind::category:
        kind = FocusNavigationTargetKind::category;
        break;
    case FocusChainTargetKind::contentIdea:
        kind = FocusNavigationTargetKind::contentIdea;
        break;
    case FocusChainTargetKind::creatorTask:
        kind = FocusNavigationTargetKind::creatorTask;
        break;
    }
    return {.kind = kind, .id = segment.targetId(), .ideaId = segment.parentIdeaId()};
}

} // namespace orvel
