/*
 * Derives a history record's identity text and its paging position.
 */
#include "domain/models/timer_history_entry.h"

namespace orvel {

QString timerRecordIdentity(TimerRecordType type, qint64 id)
{
    return toCode(type) + QLatin1Char(':') + QString::number(id);
}

QString TimerHistoryEntry::identity() const
{
    return timerRecordIdentity(_f.recordType, _f.id);
}

// Passes on the start text as stored, not one formatted again from startedAt.
TimerHistoryCursor TimerHistoryEntry::cursor() const
{
    return TimerHistoryCursor(_f.startedAtText, _f.id, toCode(_f.recordType));
}

} // namespace orvel
