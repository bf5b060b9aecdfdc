/*
 * Carries a category between its database row, its payload JSON and its typed fields. Encoding
 * goes straight from the row reader to JSON, while decoding fills CanonicalCategoryFields, which
 * canonicalPayloadMap can turn back into JSON. The three functions share one set of payload keys,
 * so a new field has to be added to the key list, the encoder, the decoder and the map together.
 */
#include "sync/codec/category_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The local id and parent_id are named for the row reader but are not copied into the payload,
// since local row ids mean nothing on another device.
const std::vector<QString> kCategoryColumns = {u"id"_s,         u"name"_s,     u"parent_id"_s,  u"created_at"_s,
                                               u"sort_order"_s, u"priority"_s, u"is_deleted"_s, u"sync_id"_s};
const std::vector<const char *> kCategoryKeys = {"payload_version", "sync_id",  "name",       "created_at",
                                                 "sort_order",      "priority", "is_deleted", "parent_sync_id"};

} // namespace

Json encodeCategoryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"categories"_s, row, resolver, kCategoryColumns);
    // A parent is another row of the same table, so its local id is looked up in categories. This
    // runs before the header is built, so a refusal here comes ahead of one about the sync id.
    const std::optional<QString> parent = r.resolveRelation(u"parent_id"_s, u"categories"_s);
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(r.requiredString(u"name"_s));
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["priority"] = r.requiredInteger(u"priority"_s);
    payload["is_deleted"] = r.sqliteBoolean(u"is_deleted"_s);
    payload["parent_sync_id"] = nullableTextValue(parent);
    return payload;
}

CanonicalCategoryPayload decodeCategoryPayload(const Json &payload)
{
    const PayloadMapReader map(u"categories"_s, payload, kCategoryKeys);
    map.payloadVersion();
    CanonicalCategoryFields f;
    f.syncId = map.syncId();
    f.name = map.text("name", 500);
    f.parentSyncId = map.nullableSyncId("parent_sync_id");
    f.createdAt = map.timestamp("created_at");
    f.sortOrder = map.finiteNumber("sort_order");
    f.priority = map.integer("priority");
    f.isDeleted = map.boolean("is_deleted");
    return CanonicalCategoryPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalCategoryFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["parent_sync_id"] = nullableTextValue(f.parentSyncId);
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["sort_order"] = f.sortOrder;
    map["priority"] = f.priority;
    map["is_deleted"] = f.isDeleted;
    return map;
}

} // namespace orvel
