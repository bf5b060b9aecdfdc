/*
 * Converts a creator device between its row, its payload JSON and its typed fields. The encoder
 * reads the row and replaces the local category id with a sync id; the decoder fills the fields
 * from a payload, and canonicalPayloadMap writes them out again under the same keys. Both the due
 * date and the received date may be missing, as may the category, but their keys are written
 * regardless.
 */
#include "sync/codec/creator_device_payload.h"

#include "core/utils/text.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The category_id column appears in the payload as category_sync_id, and the local id is not sent
// at all.
const std::vector<QString> kDeviceColumns = {u"id"_s,           u"sync_id"_s,     u"name"_s,      u"due_date"_s,
                                             u"received_date"_s, u"category_id"_s, u"created_at"_s};
const std::vector<const char *> kDeviceKeys = {"payload_version", "sync_id",          "name",      "due_date",
                                               "received_date",   "category_sync_id", "created_at"};

} // namespace

Json encodeCreatorDevicePayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_devices"_s, row, resolver, kDeviceColumns);
    // The name is checked before the header is built, so a bad name is reported ahead of a bad
    // sync id.
    const QString name =
        r.trimmedText(u"name"_s, 500, u"creator_devices.name boş olamaz ve en fazla 500 karakter olabilir."_s);
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(name);
    payload["due_date"] = nullableTextValue(r.nullableCalendarDate(u"due_date"_s));
    payload["received_date"] = nullableTextValue(r.nullableCalendarDate(u"received_date"_s));
    // Device categories live in a table of their own. Looking the id up in categories instead
    // could find an unrelated row with the same number.
    payload["category_sync_id"] =
        nullableTextValue(r.resolveRelation(u"category_id"_s, u"creator_device_categories"_s));
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    return payload;
}

CanonicalCreatorDevicePayload decodeCreatorDevicePayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_devices"_s, payload, kDeviceKeys);
    map.payloadVersion();
    CanonicalCreatorDeviceFields f;
    f.syncId = map.syncId();
    // The encoder sends a trimmed name, and trimming again here gives the same form to a name that
    // arrives with outer spaces.
    f.name = trimUnicode(map.text("name", 500));
    f.dueDate = map.nullableDate("due_date");
    f.receivedDate = map.nullableDate("received_date");
    f.categorySyncId = map.nullableSyncId("category_sync_id");
    f.createdAt = map.timestamp("created_at");
    return CanonicalCreatorDevicePayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalCreatorDeviceFields &f)
{
    // Must write the keys listed in kDeviceKeys, since the decoder reads against that list; a key
    // added in one place is needed in the other and in the encoder.
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["due_date"] = nullableTextValue(f.dueDate);
    map["received_date"] = nullableTextValue(f.receivedDate);
    map["category_sync_id"] = nullableTextValue(f.categorySyncId);
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    return map;
}

} // namespace orvel
