/*
 * Works out how a week stands against its target and limit once carried debts are counted. Limit
 * debt shrinks the limit, while a surplus over the target pays back target debt.
 */
#include "domain/models/focus_weekly_plan.h"

#include <algorithm>

namespace orvel {

qint64 FocusWeeklyPlan::effectiveLimitSeconds() const
{
    const qint64 limit = _f.goal.limitSeconds();
    if (limit < 1)
        return 0;
    // A limit of 36000 with a debt of 7200 leaves 28800; a debt of 40000 leaves 0.
    return std::clamp<qint64>(limit - _f.carriedLimitDebtSeconds, 0, limit);
}

FocusWeeklyPlan FocusWeeklyPlan::withCurrentWeekSeconds(qint64 weekSeconds, qint64 limitWeekSeconds) const
{
    const qint64 week = clampFocusWeekSeconds(weekSeconds);
    const qint64 limitWeek = clampFocusWeekSeconds(limitWeekSeconds);
    const qint64 effectiveLimit = effectiveLimitSeconds();
    const qint64 surplus = std::clamp<qint64>(week - _f.goal.targetSeconds(), 0, week);
    const bool limited = _f.goal.limitSeconds() > 0;
    // With a target of 18000, 20000 tracked and a debt of 5000, the surplus of 2000 is repaid and
    // 3000 remains.
    const qint64 repaid = std::clamp<qint64>(surplus, 0, std::max<qint64>(_f.carriedTargetDebtSeconds, 0));

    FocusWeeklyPlanFields f = _f;
    f.weekSeconds = week;
    f.limitWeekSeconds = limitWeek;
    // Without the limited test, an effective limit of 0 would count all tracked time as over.
    f.overLimitSeconds = limited ? std::clamp<qint64>(limitWeek - effectiveLimit, 0, limitWeek) : 0;
    f.underLimitSeconds = limited ? std::clamp<qint64>(effectiveLimit - limitWeek, 0, effectiveLimit) : 0;
    f.repaidTargetDebtSeconds = repaid;
    f.remainingTargetDebtSeconds = _f.carriedTargetDebtSeconds - repaid;
    return FocusWeeklyPlan(std::move(f));
}

} // namespace orvel
