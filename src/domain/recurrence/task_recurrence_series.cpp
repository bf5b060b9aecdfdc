/*
 * Admits a series only when its parts agree: a trimmed sync id within its length limit, an update
 * time not before creation, and a current day that the schedule produces.
 */
#include "domain/recurrence/task_recurrence_series.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace orvel {

TaskRecurrenceSeries::TaskRecurrenceSeries(TaskRecurrenceSeriesFields fields) : _f(std::move(fields))
{
    _f.syncId = _requiredSyncId(_f.syncId);
    _f.currentOccurrenceDate = normalizeDate(_f.currentOccurrenceDate);
    if (_f.updatedAt.isBefore(_f.createdAt))
        throw ArgumentError(QStringLiteral("updatedAt must not precede createdAt"));
    const Instant &current = _f.currentOccurrenceDate;
    // A one-day range works as a membership test: a Tuesday as current day fails for a weekly
    // Monday rule.
    if (_f.schedule.occurrencesInRange(current, current, 1).empty())
        throw ArgumentError(QStringLiteral("currentOccurrenceDate must be an occurrence in the schedule"));
}

QString TaskRecurrenceSeries::_requiredSyncId(const QString &syncId)
{
    const QString trimmed = trimUnicode(syncId);
    if (trimmed.isEmpty() || trimmed.size() > kMaxSyncIdLength)
        throw ArgumentError(QStringLiteral("must be 1..256 characters"), QStringLiteral("syncId"), syncId);
    return trimmed;
}

} // namespace orvel
