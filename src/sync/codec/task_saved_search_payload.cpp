/*
 * Converts saved task searches between a SQLite row, JSON and typed fields. The encoder reads
 * through a PayloadRowReader, the decoder through a PayloadMapReader, and canonicalPayloadMap
 * writes the typed fields back under the encoder's keys. A search may point to a filter by sync
 * id; that link is optional in all three.
 */
#include "sync/codec/task_saved_search_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Apart from the local id, which is not sent, the columns carry the same names as the JSON keys.
const std::vector<QString> kSavedSearchColumns = {u"id"_s,         u"name"_s,       u"query"_s,  u"filter_sync_id"_s,
                                                  u"sort_order"_s, u"created_at"_s, u"updated_at"_s, u"sync_id"_s};
const std::vector<const char *> kSavedSearchKeys = {"payload_version", "sync_id",    "name",      "query",
                                                    "filter_sync_id",  "sort_order", "created_at", "updated_at"};

} // namespace

Json encodeTaskSavedSearchPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"task_saved_searches"_s, row, resolver, kSavedSearchColumns);
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(r.requiredString(u"name"_s));
    payload["query"] = textValue(r.requiredString(u"query"_s));
    // The row already stores the filter's sync id, not a local id, so it is read directly instead
    // of through resolveRelation.
    payload["filter_sync_id"] = nullableTextValue(r.nullableSyncIdString(u"filter_sync_id"_s));
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

CanonicalTaskSavedSearchPayload decodeTaskSavedSearchPayload(const Json &payload)
{
    const PayloadMapReader map(u"task_saved_searches"_s, payload, kSavedSearchKeys);
    CanonicalTaskSavedSearchFields f;
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    map.payloadVersion();
    f.syncId = map.syncId();
    f.name = map.text("name", 500);
    // A query may be far longer than a name: 10000 against 500.
    f.query = map.text("query", 10000);
    // An absent link stays an empty optional, which canonicalPayloadMap writes out through the
    // nullable helper with the key still present.
    f.filterSyncId = map.nullableSyncId("filter_sync_id");
    f.sortOrder = map.finiteNumber("sort_order");
    return CanonicalTaskSavedSearchPayload(std::move(f));
}

// Keep the keys equal to those of the encoder and kSavedSearchKeys, or the map no longer matches
// what the decoder reads.
Json canonicalPayloadMap(const CanonicalTaskSavedSearchFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["query"] = textValue(f.query);
    map["filter_sync_id"] = nullableTextValue(f.filterSyncId);
    map["sort_order"] = f.sortOrder;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
