#pragma once

#include "domain/models/today_goal_progress.h"

#include <QDate>
#include <QString>
#include <optional>

namespace orvel {

// The today page's texts. Days between two dates count calendar days, so a day of 23 or 25
// hours (a clock change) changes nothing.

// «4 gün gecikti · 10.12.2026»
QString todayOverdueDetail(const QDate &day, const QDate &today);
// «Bugün · 14.12.2026», «Yarın · …», «3 gün kaldı · …»
QString todayUpcomingDetail(const QDate &day, const QDate &today);
// «bugüne», «yarına», «20.12.2026 tarihine»: where a rescheduled item went.
QString todayRelativeScheduleLabel(const QDate &day, const QDate &today);
// The next calendar day: "Yarına taşı" moves a task there.
QDate todayTomorrow(const QDate &today);

// Whole minutes, the hours when there are any: «0 dk», «1 sa 05 dk».
QString todayFormatDuration(qint64 seconds);

// The goal card: «150%» (not capped) or nothing without a daily goal, and the line
// «45 dk / 30 dk · Haftalık 3 sa 30 dk ÷ 7».
std::optional<QString> todayGoalPercent(const TodayGoalProgress &progress);
QString todayGoalLine(const TodayGoalProgress &progress, qint64 weeklyTargetSeconds);

} // namespace orvel
