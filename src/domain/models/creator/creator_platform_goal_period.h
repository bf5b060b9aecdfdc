#pragma once

#include "core/utils/enum_table.h"
#include "core/utils/instant.h"

#include <QDate>

namespace orvel {

enum class CreatorPlatformGoalPeriod { weekly, monthly };

// Stored by the value's name.
template <>
struct EnumTable<CreatorPlatformGoalPeriod> {
    static constexpr EnumEntry<CreatorPlatformGoalPeriod> entries[] = {
        {CreatorPlatformGoalPeriod::weekly, u"weekly"},
        {CreatorPlatformGoalPeriod::monthly, u"monthly"},
    };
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
