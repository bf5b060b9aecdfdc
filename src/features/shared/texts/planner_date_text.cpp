/*
 * Writes planner days as text, with a word in place of the date for today.
 */
#include "features/shared/texts/planner_date_text.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString formatDate(const QDate &day)
{
    return u"%1.%2.%3"_s.arg(day.day(), 2, 10, QChar(u'0')).arg(day.month(), 2, 10, QChar(u'0')).arg(day.year());
}

// Compares moments, not calendar days: 09:00 today against a midnight `today` prints the date.
QString formatSelectedDate(const Instant &day, const Instant &today)
{
    return day.isAtSameMomentAs(today) ? u"Bugün"_s : formatDate(day.date());
}

} // namespace orvel
