/*
 * Splits a time into hours, minutes and seconds and leaves out the parts that are zero, except for
 * minutes between hours and seconds.
 */
#include "features/shared/texts/creator_task_seconds_text.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

QString formatCreatorTaskSeconds(int seconds)
{
    const int total = std::max(0, seconds);
    if (total < 60)
        return QString::number(total) + u" sn"_s;
    const int hours = total / 3600;
    const int minutes = total % 3600 / 60;
    const int rest = total % 60;
    QStringList parts;
    if (hours > 0)
        parts << QString::number(hours) + u" sa"_s;
    // 3605 seconds keep the zero minutes, "1 sa 0 dk 5 sn", while 3600 give just "1 sa".
    if (minutes > 0 || (hours > 0 && rest > 0) || hours == 0)
        parts << QString::number(minutes) + u" dk"_s;
    if (rest > 0)
        parts << QString::number(rest) + u" sn"_s;
    return parts.join(u' ');
}

} // namespace orvel
