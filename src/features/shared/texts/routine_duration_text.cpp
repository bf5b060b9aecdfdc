/*
 * Picks the form by size and cuts off the remainder instead of rounding: 119 gives "1 dk" and 3725
 * gives "1 sa 02 dk".
 */
#include "features/shared/texts/routine_duration_text.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString formatRoutineDuration(std::int64_t seconds)
{
    if (seconds < 60)
        return QString::number(seconds) + u" sn"_s;
    if (seconds < 3600)
        return QString::number(seconds / 60) + u" dk"_s;
    return u"%1 sa %2 dk"_s.arg(seconds / 3600).arg(seconds % 3600 / 60, 2, 10, QChar(u'0'));
}

} // namespace orvel
