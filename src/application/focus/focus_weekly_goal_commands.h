#pragma once

#include "application/common/command_result.h"
#include "application/focus/focus_weekly_goal_command_invalidator.h"
#include "domain/repositories/focus_weekly_goal_repository.h"

namespace orvel {

// Saves the current week's focus goal and clears the carried debts; never throws.
class FocusWeeklyGoalCommands {
public:
    FocusWeeklyGoalCommands(FocusWeeklyGoalRepository &goals, FocusWeeklyGoalCommandInvalidator &invalidator);

    // The four scope lists reach the store without duplicates and ascending. `opened` is the goal
    // as the editor read it: only what the edit changed from it is written over the stored goal.
    // `creatorEnabled` is the creator feature switch of the editing screen.
    CommandResult<FocusWeeklyPlan> saveCurrent(const FocusWeeklyGoal &goal, const FocusWeeklyGoal &opened,
                                               bool creatorEnabled);
    CommandResult<void> clearTargetDebt();
    CommandResult<void> clearLimitDebt();

private:
    FocusWeeklyGoalRepository &_goals;
    FocusWeeklyGoalCommandInvalidator &_invalidator;
};

} // namespace orvel
