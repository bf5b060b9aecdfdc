#pragma once

#include "domain/models/focus_weekly_goal.h"
#include "domain/models/focus_weekly_plan.h"

#include <vector>

namespace orvel {

// One focus goal per calendar week (Monday to Sunday) and the plan of the current week,
// with the target and limit debts carried over from earlier weeks.
class FocusWeeklyGoalRepository {
public:
    virtual ~FocusWeeklyGoalRepository() = default;

    // The current week's plan; the week's goal is made on first use, from the latest
    // earlier goal or, without one, from the categories and platforms in use.
    virtual FocusWeeklyPlan loadCurrent(const std::vector<qint64> &categoryIds, const std::vector<qint64> &platformIds,
                                        bool creatorEnabled) = 0;
    // Saves the current week's goal (refused for any other week) and returns the new plan: what
    // `goal` changed from `opened` (the goal as the editor read it) over the goal as stored now;
    // a field changed elsewhere to another value refuses the save.
    virtual FocusWeeklyPlan saveCurrent(const FocusWeeklyGoal &goal, const FocusWeeklyGoal &opened,
                                        bool creatorEnabled) = 0;
    // Debts of that kind count again from the current week on.
    virtual void clearTargetDebt() = 0;
    virtual void clearLimitDebt() = 0;
};

} // namespace orvel
