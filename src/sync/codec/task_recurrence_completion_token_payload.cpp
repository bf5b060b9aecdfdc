#include "sync/codec/task_recurrence_completion_token_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kSeriesTokenColumns = {u"id"_s, u"series_id"_s, u"occurrence_date"_s, u"completed_at"_s,
                                                  u"sync_id"_s};
const std::vector<const char *> kSeriesTokenKeys = {"payload_version", "sync_id", "series_sync_id", "occurrence_date",
                                                    "completed_at"};

} // namespace

Json encodeTaskRecurrenceCompletionTokenPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"task_recurrence_completion_tokens"_s, row, resolver, kSeriesTokenColumns);
    Json payload = payloadHeader(r.syncId());
    payload["series_sync_id"] = nullableTextValue(r.resolveRelation(u"series_id"_s, u"task_recurrence_series"_s));
    payload["occurrence_date"] = textValue(r.canonicalDate(u"occurrence_date"_s));
    payload["completed_at"] = textValue(encoderUtcText(r.timestamp(u"completed_at"_s)));
    return payload;
}

CanonicalTaskRecurrenceCompletionTokenPayload decodeTaskRecurrenceCompletionTokenPayload(const Json &payload)
{
    const PayloadMapReader map(u"task_recurrence_completion_tokens"_s, payload, kSeriesTokenKeys);
    map.payloadVersion();
    CanonicalTaskRecurrenceCompletionTokenFields f;
    f.syncId = map.syncId();
    f.seriesSyncId = map.syncId("series_sync_id");
    f.occurrenceDate = map.requiredDate("occurrence_date");
    f.completedAt = map.timestamp("completed_at");
    return CanonicalTaskRecurrenceCompletionTokenPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalTaskRecurrenceCompletionTokenFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["series_sync_id"] = textValue(f.seriesSyncId);
    map["occurrence_date"] = textValue(f.occurrenceDate);
    map["completed_at"] = textValue(canonicalUtcText(f.completedAt));
    return map;
}

} // namespace orvel
