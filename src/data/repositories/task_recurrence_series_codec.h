#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/recurrence/task_recurrence_series.h"
#include "domain/recurrence/task_recurrence_template.h"

#include <QDate>
#include <QString>

namespace orvel {

// The row codec of `task_recurrence_series` and the day forms the recurrence store moves
// between: recurrence days are UTC midnights, task rows read their days as local midnights.

// A stored day key as a recurrence day; malformed parts raise the date key reader's errors.
Instant recurrenceDayFromKey(const QString &key);
// The recurrence day of a calendar day.
Instant recurrenceDayOf(const QDate &day);
// The local midnight a task row holds for a recurrence day.
Instant taskDayOf(const Instant &recurrenceDay);

// The series of a row. FormatError for an unknown frequency ("Unknown recurrence frequency: ")
// or weekdays that are not a list of integers ("Invalid recurrence weekdays_json"); the
// argument errors of the schedule, template and series constructors pass through. A stored
// current day that is not an occurrence reads as `readableCurrentOccurrence` gives it.
TaskRecurrenceSeries taskRecurrenceSeriesFromRow(const SqlRow &row);

// The columns of an insert or of a full rewrite of a series row; the series is live afterwards.
SqlRow taskRecurrenceSeriesValues(const Instant &createdAt, const Instant &currentOccurrenceDate,
                                  const RecurrenceSchedule &schedule, const QString &syncId,
                                  const TaskRecurrenceTemplate &taskTemplate, const Instant &updatedAt);

// The occurrence a stored current day stands for once the rule no longer has that day: the
// day itself while it is an occurrence, else the first occurrence after it, else (with an end
// day) the last occurrence up to the end, else the first occurrence of the rule.
Instant readableCurrentOccurrence(const RecurrenceSchedule &schedule, const Instant &storedDay);

} // namespace orvel
