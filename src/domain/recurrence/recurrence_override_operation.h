#pragma once

#include <QString>

namespace orvel {

// What an override row records for its day and scope: an edit, a skipped day or the end
// of the series.
enum class RecurrenceOverrideOperation { update, skip, stop };

// "update", "skip" or "stop".
QString recurrenceOverrideOperationName(RecurrenceOverrideOperation operation);

} // namespace orvel
