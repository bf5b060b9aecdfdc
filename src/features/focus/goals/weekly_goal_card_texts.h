#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/focus_weekly_plan.h"

#include <QDate>
#include <QString>
#include <vector>

namespace orvel {

// The texts and figures of the focus page's weekly target and limit cards.

// «1 sa 05 dk», «12 dk», «45 sn»; seconds are dropped once minutes show; a negative value is 0.
QString formatGoalSeconds(qint64 seconds);
// «05.03»: day and month.
QString goalDateLabel(const QDate &day);
// The Sunday that ends the week: six calendar days after its Monday, whatever a clock change
// does to the length of a day.
QDate goalWeekEnd(const Instant &weekStart);
// «05.03 – 11.03 · 2 kategori · 1 platform»; "kapsam yok" for an empty scope.
QString goalWeekLine(const FocusWeeklyGoal &goal, bool creatorEnabled);

// The limit's own scope, or the target's while the limit lists are empty and a limit is set.
struct GoalScope {
    std::vector<qint64> categoryIds;
    std::vector<qint64> platformIds;
};
GoalScope effectiveLimitScope(const FocusWeeklyGoal &goal, bool creatorEnabled);
// The names of the limit scope in the lists' order, " · " between; empty when nothing matches.
QString limitScopeLabel(const FocusWeeklyGoal &goal, const std::vector<Category> &categories,
                        const std::vector<CreatorPlatform> &platforms, bool creatorEnabled);

// Shares of the target and the effective limit, each capped at 1 (0 without one), and a share
// as a whole percentage («100%»).
double goalTargetRatio(const FocusWeeklyPlan &plan);
double goalLimitRatio(const FocusWeeklyPlan &plan);
QString goalPercent(double ratio);

// "Geçmiş çalışma borcu: …" with the repaid part when there is one.
QString targetDebtText(const FocusWeeklyPlan &plan);
// "Haftalık sınır aşıldı: 1 dk. Bu süre devreden borca eklenecek."
QString limitExceededText(const FocusWeeklyPlan &plan);
// "Devreden sınır borcu: … · bu haftanın kullanılabilir sınırı düşürüldü"
QString limitDebtText(const FocusWeeklyPlan &plan);

} // namespace orvel
