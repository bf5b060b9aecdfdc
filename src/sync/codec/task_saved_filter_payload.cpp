/*
 * Converts saved task filters between a SQLite row, JSON and typed fields. The encoder reads
 * through a PayloadRowReader and the decoder through a PayloadMapReader, while canonicalPayloadMap
 * writes the typed fields back under the encoder's keys. The criteria pass through as a JSON
 * object whose contents are not looked at here.
 */
#include "sync/codec/task_saved_filter_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// criteria_json is the only column whose name changes on the way, to "criteria"; the local id
// stays out of the payload.
const std::vector<QString> kSavedFilterColumns = {u"id"_s,         u"name"_s,       u"criteria_json"_s, u"sort_order"_s,
                                                  u"created_at"_s, u"updated_at"_s, u"sync_id"_s};
const std::vector<const char *> kSavedFilterKeys = {"payload_version", "sync_id",    "name",      "criteria",
                                                    "sort_order",      "created_at", "updated_at"};

} // namespace

Json encodeTaskSavedFilterPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"task_saved_filters"_s, row, resolver, kSavedFilterColumns);
    // The change times are read before the payload is begun, so a fault in them is reported ahead
    // of one in the name or criteria.
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(r.requiredString(u"name"_s));
    payload["criteria"] = r.jsonObject(u"criteria_json"_s);
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

CanonicalTaskSavedFilterPayload decodeTaskSavedFilterPayload(const Json &payload)
{
    const PayloadMapReader map(u"task_saved_filters"_s, payload, kSavedFilterKeys);
    CanonicalTaskSavedFilterFields f;
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    map.payloadVersion();
    f.syncId = map.syncId();
    f.name = map.text("name", 500);
    // Asks the reader for an object, the counterpart of jsonObject() in the encoder.
    f.criteria = map.immutableJsonObject("criteria");
    f.sortOrder = map.finiteNumber("sort_order");
    return CanonicalTaskSavedFilterPayload(std::move(f));
}

// Does no checks of its own and relies on fields that already passed the decoder.
Json canonicalPayloadMap(const CanonicalTaskSavedFilterFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["criteria"] = f.criteria;
    map["sort_order"] = f.sortOrder;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
