#include "providers/invalidators/provider_focus_weekly_goal_command_invalidator.h"

namespace orvel {

void ProviderFocusWeeklyGoalCommandInvalidator::invalidateWeeklyGoalData() { _ref.invalidate({"focusWeeklyPlanProvider"}); }

} // namespace orvel
