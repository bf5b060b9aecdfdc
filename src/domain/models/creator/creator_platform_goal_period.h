#pragma once

#include "core/utils/instant.h"

#include <QDate>
#include <QString>
#include <optional>

namespace orvel {

enum class CreatorPlatformGoalPeriod { weekly, monthly };

// The stored codes of CreatorPlatformGoalPeriod: the value's name.
class CreatorPlatformGoalPeriodCodec {
public:
    // Exactly "monthly" is monthly; any other text, and none, is weekly.
    static CreatorPlatformGoalPeriod fromValue(const std::optional<QString> &code);
    static QString toValue(CreatorPlatformGoalPeriod period);
};

// The calendar days a goal period covers: from `start` up to, not including, `end`.
struct CreatorGoalPeriodBounds {
    QDate start;
    QDate end;
};

// The week (Monday to Monday) or month the local calendar day of `now` lies in. Walks
// calendar days, never 24-hour steps, so the progress writer and the reader agree on the
// period even in a week with a clock change.
CreatorGoalPeriodBounds creatorGoalPeriodBounds(CreatorPlatformGoalPeriod period, const Instant &now);
inline QDate creatorGoalPeriodStart(CreatorPlatformGoalPeriod period, const Instant &now)
{
    return creatorGoalPeriodBounds(period, now).start;
}

} // namespace orvel
