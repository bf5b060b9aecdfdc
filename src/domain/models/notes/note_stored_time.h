#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

// The form of every time the notes tables hold: UTC, milliseconds, microseconds only when
// they are not zero, "Z". Reading a stored text and writing it again gives the same text,
// which the list cursors rely on.
inline QString noteStoredTime(const Instant &instant)
{
    return instant.toUtc().toIsoString();
}

// The UTC instant of a stored time column; FormatError for a text that is no time,
// TypeError for a value that is no text.
Instant noteStoredInstant(const SqlRow &row, const QString &column);
// The same for a column that may be NULL.
std::optional<Instant> optionalNoteStoredInstant(const SqlRow &row, const QString &column);

} // namespace orvel
