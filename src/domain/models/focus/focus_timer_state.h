#pragma once

#include "domain/models/focus/focus_timer_recovery_state.h"
#include "domain/models/focus/focus_timer_snapshot.h"

#include <optional>

namespace orvel {

// The running timer as every screen sees it: a snapshot of the session, plus the
// description of a stored session that could not be restored.
class FocusTimerState : public FocusTimerSnapshot {
public:
    FocusTimerState() = default;
    explicit FocusTimerState(FocusTimerSnapshotFields fields,
                             std::optional<FocusTimerRecoveryState> recovery = std::nullopt)
        : FocusTimerSnapshot(std::move(fields)), _recovery(std::move(recovery))
    {
    }

    const std::optional<FocusTimerRecoveryState> &recovery() const { return _recovery; }

private:
    std::optional<FocusTimerRecoveryState> _recovery;
};

} // namespace orvel
