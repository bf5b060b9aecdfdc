/*
 * Converts a task and tag link between its local row and its sync payload. Encoding swaps the
 * row's local task and tag ids for sync ids through the resolver and writes JSON. Decoding reads
 * that JSON into a fields struct, and canonicalPayloadMap turns such a struct back into JSON with
 * the same keys. A key added to one direction has to be added to the others and to kTagLinkKeys.
 */
#include "sync/codec/task_tag_link_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kTagLinkColumns = {u"id"_s,         u"task_id"_s,    u"tag_id"_s,
                                              u"created_at"_s, u"updated_at"_s, u"sync_id"_s};
const std::vector<const char *> kTagLinkKeys = {"payload_version", "sync_id",    "task_sync_id",
                                                "tag_sync_id",     "created_at", "updated_at"};

} // namespace

Json encodeTaskTagLinkPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"task_tag_links"_s, row, resolver, kTagLinkColumns);
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    Json payload = payloadHeader(r.syncId());
    // The relation comes back as an optional and is written through nullableTextValue, while
    // decoding reads the same key with the non-nullable syncId.
    payload["task_sync_id"] = nullableTextValue(r.resolveRelation(u"task_id"_s, u"tasks"_s));
    payload["tag_sync_id"] = nullableTextValue(r.resolveRelation(u"tag_id"_s, u"tags"_s));
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

CanonicalTaskTagLinkPayload decodeTaskTagLinkPayload(const Json &payload)
{
    const PayloadMapReader map(u"task_tag_links"_s, payload, kTagLinkKeys);
    CanonicalTaskTagLinkFields f;
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    // The result is dropped; the call is made for what the reader does with the version.
    map.payloadVersion();
    f.syncId = map.syncId();
    f.taskSyncId = map.syncId("task_sync_id");
    f.tagSyncId = map.syncId("tag_sync_id");
    return CanonicalTaskTagLinkPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalTaskTagLinkFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["task_sync_id"] = textValue(f.taskSyncId);
    map["tag_sync_id"] = textValue(f.tagSyncId);
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
