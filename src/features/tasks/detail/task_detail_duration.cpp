/*
 * Splits whole seconds by division and remainder: 245 gives «4dk 05sn», while 7620 gives «2s
 * 07dk», where leftover seconds are dropped.
 */
#include "features/tasks/detail/task_detail_duration.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString formatTaskDetailDuration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600 + 3600) % 3600 / 60;
    const qint64 rest = (seconds % 60 + 60) % 60;
    if (hours <= 0)
        return u"%1dk %2sn"_s.arg(minutes).arg(rest, 2, 10, QChar(u'0'));
    return u"%1s %2dk"_s.arg(hours).arg(minutes, 2, 10, QChar(u'0'));
}

} // namespace orvel
