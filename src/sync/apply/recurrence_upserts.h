#pragma once

#include "sync/codec/task_recurrence_completion_token_payload.h"
#include "sync/codec/task_recurrence_override_payload.h"
#include "sync/codec/task_recurrence_series_payload.h"

namespace orvel {

class SqlConnection;

// The writers of recurring tasks. A series is simply overwritten; an override must carry the
// id its series, day and scope derive and a snapshot of template fields only; a completion
// token is written once and afterwards only checked.
namespace recurrence_upserts {

void upsertTaskRecurrenceSeries(SqlConnection &transaction, const CanonicalTaskRecurrenceSeriesFields &payload);
void upsertTaskRecurrenceOverride(SqlConnection &transaction, const CanonicalTaskRecurrenceOverrideFields &payload,
                                  const Json &map);
void upsertTaskRecurrenceCompletionToken(SqlConnection &transaction,
                                         const CanonicalTaskRecurrenceCompletionTokenFields &payload);

// The first rule the snapshot breaks, as a SyncApplyException naming the override.
void validateRecurrenceOverrideSnapshot(const Json &snapshot, const QString &syncId);
// "YYYY-MM-DD" of a real day, nothing around it.
bool isCanonicalDate(const QString &text);

} // namespace recurrence_upserts

} // namespace orvel
