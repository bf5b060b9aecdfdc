#pragma once

#include "services/editor_transition/editor_transition_binding.h"

#include <optional>

namespace orvel {

enum class EditorTransitionPhase {
    idle,             // editors may be admitted
    freezing,         // participants are being asked to pause
    checkpointing,    // every participant paused; their checkpoints run one after the other
    committing,       // the operation runs, then the editors are resumed
    rebinding,        // the old editors are retired and the rebind step runs
    recoveryRequired, // the outcome is not established; editors stay frozen
};

enum class EditorTransitionStatus {
    completed,        // the operation ran; the editors were resumed or rebound
    blocked,          // abandoned before anything changed; every editor works again
    busy,             // another transition was in progress; nothing was done
    recoveryRequired, // the coordinator stays in recoveryRequired
};

enum class EditorTransitionRecoveryAction {
    unresolved,              // the outcome is not yet established
    resumeVerifiedSameOwner, // the old binding verifiably stayed: resume the frozen editors
    retireAndRebind,         // a new binding verifiably came: retire the editors and rebind
};

template <class T>
struct EditorTransitionResult {
    EditorTransitionStatus status;
    std::optional<T> value; // only with completed
};

struct EditorTransitionRecoveryDecision {
    EditorTransitionRecoveryAction action = EditorTransitionRecoveryAction::unresolved;
    std::optional<EditorTransitionBinding> binding; // what the decision was verified against
};

} // namespace orvel
