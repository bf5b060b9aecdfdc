/*
 * Binds the shared completion token codec to routines. One constant shape names the table, columns
 * and keys, and the encoder, the decoder and the map writer all pass it on, so a renamed key
 * changes in all three together. What remains here is moving values between the shared fields and
 * the routine's own, where parentSyncId becomes routineSyncId.
 */
#include "sync/codec/routine_completion_token_payload.h"

#include "sync/codec/completion_token_payload.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Designated initializers have to follow the order in which CompletionTokenShape declares its
// members.
const CompletionTokenShape kRoutineTokenShape = {.table = u"routine_completion_tokens"_s,
                                                 .parentColumn = u"routine_id"_s,
                                                 .parentTable = u"routines"_s,
                                                 .parentKey = "routine_sync_id",
                                                 .dateColumn = u"date"_s,
                                                 .dateKey = "date",
                                                 .canonicalDate = false};

} // namespace

Json encodeRoutineCompletionTokenPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    return encodeCompletionTokenPayload(kRoutineTokenShape, row, resolver);
}

CanonicalRoutineCompletionTokenPayload decodeRoutineCompletionTokenPayload(const Json &payload)
{
    // Not const, because the strings are moved out of it below.
    CompletionTokenFields f = decodeCompletionTokenFields(kRoutineTokenShape, payload);
    return CanonicalRoutineCompletionTokenPayload(CanonicalRoutineCompletionTokenFields{
        .syncId = std::move(f.syncId), .routineSyncId = std::move(f.parentSyncId), .date = std::move(f.date),
        .completedAt = f.completedAt});
}

Json canonicalPayloadMap(const CanonicalRoutineCompletionTokenFields &f)
{
    return completionTokenPayloadMap(
        kRoutineTokenShape, {.syncId = f.syncId, .parentSyncId = f.routineSyncId, .date = f.date, .completedAt = f.completedAt});
}

} // namespace orvel
