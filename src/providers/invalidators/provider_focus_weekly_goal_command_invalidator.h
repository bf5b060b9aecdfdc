#pragma once

#include "application/focus/focus_weekly_goal_command_invalidator.h"
#include "providers/container/provider_ref.h"

namespace orvel {

// The FocusWeeklyGoalCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderFocusWeeklyGoalCommandInvalidator final : public FocusWeeklyGoalCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderFocusWeeklyGoalCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateWeeklyGoalData() override;

private:
    ProviderRef _ref;
};

} // namespace orvel
