#pragma once

#include "core/utils/instant.h"

#include <QDate>
#include <QString>

namespace orvel {

// A day as the planner screens write it: day and month of two digits and the year, joined by
// "." ("05.03.2025").
QString formatDate(const QDate &day);
// "Bugün" for today's own midnight, otherwise the day's date.
QString formatSelectedDate(const Instant &day, const Instant &today);

} // namespace orvel
