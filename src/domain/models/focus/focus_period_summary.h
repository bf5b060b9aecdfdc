#pragma once

#include <QtGlobal>

namespace orvel {

// The focus page's summary strip: tracked seconds today, this week and this month,
// and the averages per active day over all time, this week and this month.
struct FocusPeriodSummary {
    qint64 todaySeconds = 0;
    qint64 weekSeconds = 0;
    qint64 monthSeconds = 0;
    qint64 averageDailySeconds = 0;
    qint64 weekAverageDailySeconds = 0;
    qint64 monthAverageDailySeconds = 0;

    bool operator==(const FocusPeriodSummary &other) const = default;
};

} // namespace orvel
