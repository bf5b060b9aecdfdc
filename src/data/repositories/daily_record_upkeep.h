#pragma once

#include "core/utils/instant.h"

#include <QString>

namespace orvel {

class SqlConnection;

// The `daily_records` upkeep that task completions need, shared by the task store and the
// recurrence store. A completion counts for the local calendar day it happened on, whether
// its `completed_at` is stored as local text or as UTC text with a zone suffix.

// The day key a completion at `completedAt` counts for.
QString completionDayKey(const Instant &completedAt);

// Marks the day of the completion: a new record, or the stored flags kept or set.
void markCompletionDay(SqlConnection &transaction, const Instant &completedAt, bool meaningful);

// Whether the day of `instant` still has a meaningful completion, written to its record
// (when the day has one).
void recomputeDailyRecord(SqlConnection &transaction, const Instant &instant);

} // namespace orvel
