#pragma once

#include "core/utils/instant.h"
#include "domain/models/focus_weekly_goal.h"

#include <optional>

namespace orvel {

struct FocusWeeklyPlanFields {
    FocusWeeklyGoal goal;
    qint64 weekSeconds = 0;      // tracked this week in the target scope
    qint64 todaySeconds = 0;     // tracked today in the target scope
    qint64 limitWeekSeconds = 0; // tracked this week in the limit scope, from limitRangeStart when set
    qint64 overLimitSeconds = 0;
    qint64 underLimitSeconds = 0;
    std::optional<Instant> limitRangeStart{}; // when the limit debt was cleared this week
    qint64 carriedLimitDebtSeconds = 0;       // lowers this week's limit
    qint64 carriedTargetDebtSeconds = 0;
    qint64 repaidTargetDebtSeconds = 0;       // repaid by this week's surplus over the target
    qint64 remainingTargetDebtSeconds = 0;
    bool operator==(const FocusWeeklyPlanFields &other) const = default;
};

// A week's goal with what was tracked against it and the debts carried from earlier weeks.
class FocusWeeklyPlan {
public:
    explicit FocusWeeklyPlan(FocusWeeklyPlanFields fields) : _f(std::move(fields)) {}

    // 0 without a limit; otherwise the limit less the carried limit debt, within 0..limit.
    qint64 effectiveLimitSeconds() const;
    // The plan recomputed for this week's target-scope and limit-scope seconds (the live
    // view passes the running timer's seconds through here).
    FocusWeeklyPlan withCurrentWeekSeconds(qint64 weekSeconds, qint64 limitWeekSeconds) const;

    const FocusWeeklyGoal &goal() const { return _f.goal; }
    qint64 weekSeconds() const { return _f.weekSeconds; }
    qint64 todaySeconds() const { return _f.todaySeconds; }
    qint64 limitWeekSeconds() const { return _f.limitWeekSeconds; }
    qint64 overLimitSeconds() const { return _f.overLimitSeconds; }
    qint64 underLimitSeconds() const { return _f.underLimitSeconds; }
    const std::optional<Instant> &limitRangeStart() const { return _f.limitRangeStart; }
    qint64 carriedLimitDebtSeconds() const { return _f.carriedLimitDebtSeconds; }
    qint64 carriedTargetDebtSeconds() const { return _f.carriedTargetDebtSeconds; }
    qint64 repaidTargetDebtSeconds() const { return _f.repaidTargetDebtSeconds; }
    qint64 remainingTargetDebtSeconds() const { return _f.remainingTargetDebtSeconds; }

    bool operator==(const FocusWeeklyPlan &other) const = default;

private:
    FocusWeeklyPlanFields _f;
};

} // namespace orvel
