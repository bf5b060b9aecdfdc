/*
 * Chooses the table a time record lives in from its kind.
 */
#include "domain/models/timer_record_type.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString timerRecordTable(TimerRecordType type)
{
    switch (type) {
    case TimerRecordType::task:
        return u"time_entries"_s;
    case TimerRecordType::routine:
        return u"routine_time_entries"_s;
    case TimerRecordType::category:
        return u"category_time_entries"_s;
    case TimerRecordType::creatorPlatform:
        return u"platform_time_entries"_s;
    // Ideas and creator tasks share one table, so the table name alone does not tell these two
    // kinds apart.
    case TimerRecordType::creatorIdea:
    case TimerRecordType::creatorTask:
        break;
    }
    return u"creator_time_entries"_s;
}

} // namespace orvel
