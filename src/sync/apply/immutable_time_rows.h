#pragma once

#include "core/database/sqlite/sql_value.h"
#include "sync/codec/creator_time_entry_payload.h"
#include "sync/codec/owner_time_entry_payloads.h"
#include "sync/codec/routine_time_entry_payload.h"
#include "sync/codec/task_time_entry_payload.h"

namespace orvel {

class SqlConnection;

// Time records never change once written: an incoming record is inserted when it is new,
// and otherwise only checked against the stored one. The one tolerated difference is a
// start or end that an older schema step rounded to whole milliseconds (and, for creator
// records, a block target that moved to its idea); it converges to the incoming value.
// Anything else is refused for good (SyncChangeRefusedException).
namespace immutable_time_rows {

void upsertTaskTimeEntry(SqlConnection &transaction, const CanonicalTaskTimeEntryFields &payload);
void upsertRoutineTimeEntry(SqlConnection &transaction, const CanonicalRoutineTimeEntryFields &payload);
void upsertCategoryTimeEntry(SqlConnection &transaction, const CanonicalCategoryTimeEntryFields &payload);
void upsertPlatformTimeEntry(SqlConnection &transaction, const CanonicalPlatformTimeEntryFields &payload);
void upsertCreatorTimeEntry(SqlConnection &transaction, const CanonicalCreatorTimeEntryFields &payload);

bool valueEquals(const QString &column, const SqlValue &stored, const SqlValue &incoming);
bool jsonValueEquals(const Json &a, const Json &b);
bool timestampCanConvergeToCanonical(const SqlValue &stored, const SqlValue &incoming);
// Whether `reduced` (whole milliseconds, UTC microseconds) is a millisecond reduction of `precise`.
bool matchesV63RoundedTimestamp(qint64 precise, qint64 reduced);

} // namespace immutable_time_rows

} // namespace orvel
