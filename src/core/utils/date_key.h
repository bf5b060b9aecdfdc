#pragma once

#include "core/utils/instant.h"

#include <QDate>
#include <QString>
#include <map>

namespace orvel {

// "YYYY-MM-DD" from the value's own zone fields (a local value gives its local day).
QString dateKey(const Instant &instant);
QString dateKey(const QDate &day);

// Stored days and instants keep to the years 1 to 9999: only there does their four-digit
// text read back as the same day and sort as time does. Throws ArgumentError with the
// message the user reads when the value's own calendar day lies outside them.
void requireStorableDay(const Instant &value);
// The key of a day that is to be stored, checked by requireStorableDay.
QString storableDateKey(const Instant &day);

// Local midnight of the day a key names; month and day roll over as a calendar does.
// FormatError when a part is not a decimal integer, RangeError with fewer than three parts.
Instant parseDateKey(QAnyStringView key);

// Days from 1 January 2000 to the value's own calendar day.
int dateSerial(const Instant &instant);
int dateSerial(const QDate &day);

// Monday of the week a day belongs to.
QDate weekStartOf(const QDate &day);

// Splits `seconds` of tracked time over the local days the wall span start..end
// touches, in proportion to the wall time in each day; shares sum to `seconds`.
std::map<QString, qint64> distributeDurationByDate(qint64 seconds, const Instant &start, const Instant &end);

} // namespace orvel
