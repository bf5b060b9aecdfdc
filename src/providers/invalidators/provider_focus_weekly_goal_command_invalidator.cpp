/*
 * Drops the weekly plan alone; the focus snapshot and derived data are not named.
 */
#include "providers/invalidators/provider_focus_weekly_goal_command_invalidator.h"

#include "providers/read_models/focus_read_model_providers.h"

namespace orvel {

void ProviderFocusWeeklyGoalCommandInvalidator::invalidateWeeklyGoalData() { _ref.invalidate(focusWeeklyPlanProvider); }

} // namespace orvel
