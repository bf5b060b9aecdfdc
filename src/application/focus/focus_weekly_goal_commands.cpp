/*
 * Saves the weekly focus goal and clears its target or limit debt. Saving validates the goal, puts
 * its scope lists into a normalized form and hands it to the repository together with the goal as
 * it was opened. The two clear commands take no input and go straight to the repository. Success
 * in any of the three invalidates the weekly goal data.
 */
#include "application/focus/focus_weekly_goal_commands.h"

#include "application/common/command_executor.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Tells whether any of the four scope lists holds an id below 1. Empty lists hold none and pass.
bool hasInvalidId(const FocusWeeklyGoal &goal)
{
    // The loop runs over pointers to the goal's own lists, so no list is copied.
    for (const std::vector<qint64> *ids :
         {&goal.categoryIds(), &goal.platformIds(), &goal.limitCategoryIds(), &goal.limitPlatformIds()})
        if (std::any_of(ids->begin(), ids->end(), [](qint64 id) { return id < 1; }))
            return true;
    return false;
}

// A list given in another order is no change of the goal.
FocusWeeklyGoal withNormalizedScopes(const FocusWeeklyGoal &goal)
{
    return goal.copyWith({
        .categoryIds = normalizedFocusScopeIds(goal.categoryIds()),
        .platformIds = normalizedFocusScopeIds(goal.platformIds()),
        .limitCategoryIds = normalizedFocusScopeIds(goal.limitCategoryIds()),
        .limitPlatformIds = normalizedFocusScopeIds(goal.limitPlatformIds()),
    });
}

// Leaves the bounds to clampFocusWeekSeconds: a value inside them comes back unchanged, so any
// difference means it was outside. Saving thus refuses such a value and does not quietly adjust
// it.
bool outOfRange(qint64 seconds)
{
    return clampFocusWeekSeconds(seconds) != seconds;
}

} // namespace

FocusWeeklyGoalCommands::FocusWeeklyGoalCommands(FocusWeeklyGoalRepository &goals,
                                                 FocusWeeklyGoalCommandInvalidator &invalidator)
    : _goals(goals), _invalidator(invalidator)
{
}

CommandResult<FocusWeeklyPlan> FocusWeeklyGoalCommands::saveCurrent(const FocusWeeklyGoal &goal,
                                                                    const FocusWeeklyGoal &opened, bool creatorEnabled)
{
    // A goal without an id is accepted; only an id that is present must be at least 1.
    if (goal.id() && *goal.id() < 1)
        return validationFailure<FocusWeeklyPlan>(u"invalid_weekly_goal_id"_s, u"Haftalık hedef kaydı geçersiz."_s);
    if (outOfRange(goal.targetSeconds()) || outOfRange(goal.limitSeconds()))
        return validationFailure<FocusWeeklyPlan>(u"invalid_weekly_goal_seconds"_s,
                                                  u"Haftalık hedef veya sınır değeri geçersiz."_s);
    if (hasInvalidId(goal))
        return validationFailure<FocusWeeklyPlan>(u"invalid_weekly_goal_scope"_s,
                                                  u"Haftalık hedef kapsamında geçersiz bir seçim var."_s);
    // Both goals are normalized the same way. If only one were, the same ids in another order,
    // such as 2, 5 and 5, 2, could look like a change between them.
    return executeRepositoryCommand<FocusWeeklyPlan>(
        [&] { return _goals.saveCurrent(withNormalizedScopes(goal), withNormalizedScopes(opened), creatorEnabled); },
        u"weekly_goal_save_failed"_s,
        [&](const FocusWeeklyPlan &) { _invalidator.invalidateWeeklyGoalData(); });
}

CommandResult<void> FocusWeeklyGoalCommands::clearTargetDebt()
{
    // There is no result value to pass on, so the success step takes no argument.
    return executeRepositoryCommand<void>([&] { _goals.clearTargetDebt(); }, u"weekly_target_debt_clear_failed"_s,
                                          [&] { _invalidator.invalidateWeeklyGoalData(); });
}

CommandResult<void> FocusWeeklyGoalCommands::clearLimitDebt()
{
    return executeRepositoryCommand<void>([&] { _goals.clearLimitDebt(); }, u"weekly_limit_debt_clear_failed"_s,
                                          [&] { _invalidator.invalidateWeeklyGoalData(); });
}

} // namespace orvel
