/*
 * Converts completion tokens of recurring tasks between database row, JSON and typed fields by
 * handing one shape constant to the shared completion-token codec. The functions add no checks of
 * their own; they only translate between the generic token fields and the series-specific struct.
 */
#include "sync/codec/task_recurrence_completion_token_payload.h"

#include "sync/codec/completion_token_payload.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The column and table entries name the SQL side, the two keys the JSON side. Encoder, decoder and
// map all take this one constant, so an edit here changes both directions at once.
const CompletionTokenShape kSeriesTokenShape = {.table = u"task_recurrence_completion_tokens"_s,
                                                .parentColumn = u"series_id"_s,
                                                .parentTable = u"task_recurrence_series"_s,
                                                .parentKey = "series_sync_id",
                                                .dateColumn = u"occurrence_date"_s,
                                                .dateKey = "occurrence_date",
                                                .canonicalDate = true};

} // namespace

Json encodeTaskRecurrenceCompletionTokenPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    return encodeCompletionTokenPayload(kSeriesTokenShape, row, resolver);
}

CanonicalTaskRecurrenceCompletionTokenPayload decodeTaskRecurrenceCompletionTokenPayload(const Json &payload)
{
    // The strings are moved out of f in the return expression, so f must not be read afterwards.
    CompletionTokenFields f = decodeCompletionTokenFields(kSeriesTokenShape, payload);
    return CanonicalTaskRecurrenceCompletionTokenPayload(CanonicalTaskRecurrenceCompletionTokenFields{
        .syncId = std::move(f.syncId), .seriesSyncId = std::move(f.parentSyncId),
        .occurrenceDate = std::move(f.date), .completedAt = f.completedAt});
}

Json canonicalPayloadMap(const CanonicalTaskRecurrenceCompletionTokenFields &f)
{
    return completionTokenPayloadMap(kSeriesTokenShape, {.syncId = f.syncId,
                                                         .parentSyncId = f.seriesSyncId,
                                                         .date = f.occurrenceDate,
                                                         .completedAt = f.completedAt});
}

} // namespace orvel
