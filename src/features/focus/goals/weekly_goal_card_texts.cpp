/*
 * Builds the Turkish texts and the ratios of the weekly target and limit from the goal or plan
 * passed in, keeping no state. The debt and overrun sentences take their durations from
 * formatGoalSeconds, and both ratios go through one capped division. The scope label relies on
 * effectiveLimitScope to settle whose lists apply before it looks up names.
 */
#include "features/focus/goals/weekly_goal_card_texts.h"

#include "core/utils/text.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A record without an id matches nothing.
bool holds(const std::vector<qint64> &ids, const std::optional<qint64> &id)
{
    return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
}

// A whole of 0 gives 0 instead of a division by zero, and 90 of 60 gives 1.0, not 1.5.
double shareOf(qint64 part, qint64 whole) { return whole == 0 ? 0.0 : std::min(1.0, double(part) / double(whole)); }

} // namespace

QString formatGoalSeconds(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    // What is left after full hours: 3900 s leaves 300 s, so the text is «1 sa 05 dk». Minutes are
    // padded to two digits only behind an hour.
    const qint64 minutes = seconds % 3600 / 60;
    if (hours > 0)
        return u"%1 sa %2 dk"_s.arg(hours).arg(minutes, 2, 10, QChar(u'0'));
    if (minutes > 0)
        return u"%1 dk"_s.arg(minutes);
    return u"%1 sn"_s.arg(seconds % 60);
}

QString goalDateLabel(const QDate &day)
{
    return u"%1.%2"_s.arg(day.day(), 2, 10, QChar(u'0')).arg(day.month(), 2, 10, QChar(u'0'));
}

QDate goalWeekEnd(const Instant &weekStart) { return weekStart.date().addDays(6); }

QString goalWeekLine(const FocusWeeklyGoal &goal, bool creatorEnabled)
{
    QStringList parts;
    if (!goal.categoryIds().empty())
        parts << u"%1 kategori"_s.arg(goal.categoryIds().size());
    if (creatorEnabled && !goal.platformIds().empty())
        parts << u"%1 platform"_s.arg(goal.platformIds().size());
    // Also reached by a goal that has only platforms while the creator part is off.
    if (parts.isEmpty())
        parts << u"kapsam yok"_s;
    return goalDateLabel(goal.weekStart().date()) + u" – "_s + goalDateLabel(goalWeekEnd(goal.weekStart())) +
           u" · "_s + parts.join(u" · "_s);
}

GoalScope effectiveLimitScope(const FocusWeeklyGoal &goal, bool creatorEnabled)
{
    // Both limit lists must be empty to borrow: a limit with one platform and no category keeps
    // just that platform.
    const bool borrowsTarget =
        goal.limitCategoryIds().empty() && goal.limitPlatformIds().empty() && goal.limitSeconds() >= 1;
    GoalScope scope{borrowsTarget ? goal.categoryIds() : goal.limitCategoryIds(),
                    borrowsTarget ? goal.platformIds() : goal.limitPlatformIds()};
    // Cleared after the choice above, so a limit that names only platforms ends up with an empty
    // scope here and does not fall back to the target's.
    if (!creatorEnabled)
        scope.platformIds.clear();
    return scope;
}

QString limitScopeLabel(const FocusWeeklyGoal &goal, const std::vector<Category> &categories,
                        const std::vector<CreatorPlatform> &platforms, bool creatorEnabled)
{
    const GoalScope scope = effectiveLimitScope(goal, creatorEnabled);
    QStringList names;
    // Walking the records, not the ids, gives the lists' order and skips ids that have no record.
    for (const Category &category : categories)
        if (holds(scope.categoryIds, category.id()))
            names << category.name();
    for (const CreatorPlatform &platform : platforms)
        if (holds(scope.platformIds, platform.id()))
            names << platform.name();
    return names.join(u" · "_s);
}

double goalTargetRatio(const FocusWeeklyPlan &plan) { return shareOf(plan.weekSeconds(), plan.goal().targetSeconds()); }

double goalLimitRatio(const FocusWeeklyPlan &plan) { return shareOf(plan.limitWeekSeconds(), plan.effectiveLimitSeconds()); }

// Rounds to the nearest whole, so 0.996 already reads «100%».
QString goalPercent(double ratio) { return QString::number(roundHalfAwayFromZero(ratio * 100)) + u"%"_s; }

QString targetDebtText(const FocusWeeklyPlan &plan)
{
    const QString remaining = u"Geçmiş çalışma borcu: "_s + formatGoalSeconds(plan.remainingTargetDebtSeconds());
    if (plan.repaidTargetDebtSeconds() < 1)
        return remaining;
    return remaining + u" kaldı · bu hafta "_s + formatGoalSeconds(plan.repaidTargetDebtSeconds()) + u" ödendi"_s;
}

QString limitExceededText(const FocusWeeklyPlan &plan)
{
    return u"Haftalık sınır aşıldı: "_s + formatGoalSeconds(plan.overLimitSeconds()) +
           u". Bu süre devreden borca eklenecek."_s;
}

QString limitDebtText(const FocusWeeklyPlan &plan)
{
    // Written for whatever amount the plan holds, 0 giving «0 sn», so the caller decides when to
    // show it.
    return u"Devreden sınır borcu: "_s + formatGoalSeconds(plan.carriedLimitDebtSeconds()) +
           u" · bu haftanın kullanılabilir sınırı düşürüldü"_s;
}

} // namespace orvel
