#include "sync/codec/routine_completion_token_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kRoutineTokenColumns = {u"id"_s, u"routine_id"_s, u"date"_s, u"completed_at"_s,
                                                   u"sync_id"_s};
const std::vector<const char *> kRoutineTokenKeys = {"payload_version", "sync_id", "routine_sync_id", "date",
                                                     "completed_at"};

} // namespace

Json encodeRoutineCompletionTokenPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"routine_completion_tokens"_s, row, resolver, kRoutineTokenColumns);
    Json payload = payloadHeader(r.syncId());
    payload["routine_sync_id"] = nullableTextValue(r.resolveRelation(u"routine_id"_s, u"routines"_s));
    payload["date"] = textValue(r.requiredString(u"date"_s));
    payload["completed_at"] = textValue(encoderUtcText(r.timestamp(u"completed_at"_s)));
    return payload;
}

CanonicalRoutineCompletionTokenPayload decodeRoutineCompletionTokenPayload(const Json &payload)
{
    const PayloadMapReader map(u"routine_completion_tokens"_s, payload, kRoutineTokenKeys);
    map.payloadVersion();
    CanonicalRoutineCompletionTokenFields f;
    f.syncId = map.syncId();
    f.routineSyncId = map.syncId("routine_sync_id");
    f.date = map.requiredDate("date");
    f.completedAt = map.timestamp("completed_at");
    return CanonicalRoutineCompletionTokenPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalRoutineCompletionTokenFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["routine_sync_id"] = textValue(f.routineSyncId);
    map["date"] = textValue(f.date);
    map["completed_at"] = textValue(canonicalUtcText(f.completedAt));
    return map;
}

} // namespace orvel
