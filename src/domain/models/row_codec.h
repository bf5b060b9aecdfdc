#pragma once

#include "core/database/sqlite/sql_cells.h"
#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// Column readers and writers shared by the record codecs. Readers check types only:
// a value of another type is a TypeError, instant text that does not parse a FormatError.

// Text or NULL; NULL gives `fallback`.
inline QString readTextOr(const SqlColumns &row, const QString &column, const QString &fallback)
{
    return row.optionalText(column).value_or(fallback);
}
// A real truncated toward zero, saturating at the 64-bit bounds so the cast stays defined.
qint64 truncateReal(double value);
// Required integer; a real is truncated toward zero (saturating at the 64-bit bounds).
qint64 readTruncatedInteger(const SqlColumns &row, const QString &column);
// Integer flag: NULL counts as `nullValue`; true exactly when the stored integer is 1.
bool readFlag(const SqlColumns &row, const QString &column, bool nullValue);
// Required ISO-8601 instant text.
Instant readInstant(const SqlColumns &row, const QString &column);
// ISO-8601 instant text or NULL.
std::optional<Instant> readOptionalInstant(const SqlColumns &row, const QString &column);
// Required ISO-8601 instant text, held in local time (time records keep local instants).
Instant readLocalInstant(const SqlColumns &row, const QString &column);
// Calendar-day text ("YYYY-MM-DD", rolling over like a calendar) or NULL; the local midnight.
std::optional<Instant> readOptionalDay(const SqlColumns &row, const QString &column);

// The same readers over columns read at once, by their position among the SqlCells.
bool readFlag(const SqlCells &cells, std::size_t at, bool nullValue);
Instant readInstant(const SqlCells &cells, std::size_t at);
std::optional<Instant> readOptionalInstant(const SqlCells &cells, std::size_t at);
std::optional<Instant> readOptionalDay(const SqlCells &cells, std::size_t at);

// A stored JSON list, or nothing for text that is not JSON or not a list.
std::optional<Json> parseJsonList(const QString &text);

// Flags are stored as the integers 1 and 0, never as booleans.
inline SqlValue flagValue(bool flag) { return SqlValue(qint64(flag ? 1 : 0)); }
// An instant or a day to store, or NULL; a value outside the years 1..9999 is refused
// (requireStorableDay).
SqlValue instantValue(const std::optional<Instant> &instant);
SqlValue dayValue(const std::optional<Instant> &day);
// Time records always store UTC text ending in "Z".
inline SqlValue utcInstantValue(const Instant &instant) { return SqlValue(instant.toUtc().toIsoString()); }

} // namespace orvel
