#include "domain/models/creator/creator_platform_goal_period.h"

#include "core/utils/date_key.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorPlatformGoalPeriod CreatorPlatformGoalPeriodCodec::fromValue(const std::optional<QString> &code)
{
    return code == u"monthly"_s ? CreatorPlatformGoalPeriod::monthly : CreatorPlatformGoalPeriod::weekly;
}

QString CreatorPlatformGoalPeriodCodec::toValue(CreatorPlatformGoalPeriod period)
{
    return period == CreatorPlatformGoalPeriod::monthly ? u"monthly"_s : u"weekly"_s;
}

CreatorGoalPeriodBounds creatorGoalPeriodBounds(CreatorPlatformGoalPeriod period, const Instant &now)
{
    const QDate today = now.toLocal().date();
    if (period == CreatorPlatformGoalPeriod::monthly) {
        const QDate start(today.year(), today.month(), 1);
        return {start, start.addMonths(1)};
    }
    const QDate start = weekStartOf(today);
    return {start, start.addDays(7)};
}

} // namespace orvel
