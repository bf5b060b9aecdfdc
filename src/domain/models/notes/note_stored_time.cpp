/*
 * Parses the time columns of notes rows into UTC instants.
 */
#include "domain/models/notes/note_stored_time.h"

namespace orvel {

Instant noteStoredInstant(const SqlRow &row, const QString &column)
{
    return Instant::parse(row.text(column)).toUtc();
}

std::optional<Instant> optionalNoteStoredInstant(const SqlRow &row, const QString &column)
{
    // Tested first, because the plain reader throws TypeError for a value that is no text.
    if (row.value(column).isNull())
        return std::nullopt;
    return noteStoredInstant(row, column);
}

} // namespace orvel
