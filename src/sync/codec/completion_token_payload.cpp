#include "sync/codec/completion_token_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {

std::vector<QString> CompletionTokenShape::columns() const
{
    return {u"id"_s, parentColumn, dateColumn, u"completed_at"_s, u"sync_id"_s};
}

std::vector<const char *> CompletionTokenShape::keys() const
{
    return {"payload_version", "sync_id", parentKey, dateKey, "completed_at"};
}

Json encodeCompletionTokenPayload(const CompletionTokenShape &shape, const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(shape.table, row, resolver, shape.columns());
    Json payload = payloadHeader(r.syncId());
    payload[shape.parentKey] = nullableTextValue(r.resolveRelation(shape.parentColumn, shape.parentTable));
    payload[shape.dateKey] =
        textValue(shape.canonicalDate ? r.canonicalDate(shape.dateColumn) : r.requiredString(shape.dateColumn));
    payload["completed_at"] = textValue(encoderUtcText(r.timestamp(u"completed_at"_s)));
    return payload;
}

CompletionTokenFields decodeCompletionTokenFields(const CompletionTokenShape &shape, const Json &payload)
{
    const PayloadMapReader map(shape.table, payload, shape.keys());
    map.payloadVersion();
    return {.syncId = map.syncId(),
            .parentSyncId = map.syncId(shape.parentKey),
            .date = map.requiredDate(shape.dateKey),
            .completedAt = map.timestamp("completed_at")};
}

Json completionTokenPayloadMap(const CompletionTokenShape &shape, const CompletionTokenFields &fields)
{
    Json map = payloadHeader(fields.syncId);
    map[shape.parentKey] = textValue(fields.parentSyncId);
    map[shape.dateKey] = textValue(fields.date);
    map["completed_at"] = textValue(canonicalUtcText(fields.completedAt));
    return map;
}

} // namespace orvel
