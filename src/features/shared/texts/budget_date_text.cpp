/*
 * Pads day and month to two digits but not the year, so a year below 1000 prints shorter.
 */
#include "features/shared/texts/budget_date_text.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString formatBudgetDate(const Instant &date)
{
    return u"%1.%2.%3"_s.arg(date.day(), 2, 10, QChar(u'0')).arg(date.month(), 2, 10, QChar(u'0')).arg(date.year());
}

} // namespace orvel
