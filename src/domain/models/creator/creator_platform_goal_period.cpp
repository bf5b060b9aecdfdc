/*
 * Turns an instant into the half-open range of local calendar days of its week or month.
 */
#include "domain/models/creator/creator_platform_goal_period.h"

#include "core/utils/date_key.h"

namespace orvel {

CreatorGoalPeriodBounds creatorGoalPeriodBounds(CreatorPlatformGoalPeriod period, const Instant &now)
{
    const QDate today = now.toLocal().date();
    if (period == CreatorPlatformGoalPeriod::monthly) {
        const QDate start(today.year(), today.month(), 1);
        // For 15 December 2024 this gives 1 December 2024 up to 1 January 2025.
        return {start, start.addMonths(1)};
    }
    const QDate start = weekStartOf(today);
    return {start, start.addDays(7)};
}

} // namespace orvel
