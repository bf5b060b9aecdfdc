/*
 * Converts a tag between its database row, its JSON payload and its canonical fields. The encoder
 * checks a row and writes JSON directly, while the decoder reads the same keys into
 * CanonicalTagFields, which canonicalPayloadMap writes back out. The normalized name is carried
 * beside the name and is not derived from it here.
 */
#include "sync/codec/tag_payload.h"

#include "core/utils/text.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kTagColumns = {u"id"_s,         u"name"_s,       u"normalized_name"_s, u"sort_order"_s,
                                          u"created_at"_s, u"updated_at"_s, u"sync_id"_s};
const std::vector<const char *> kTagKeys = {"payload_version", "sync_id",    "name",      "normalized_name",
                                            "sort_order",      "created_at", "updated_at"};

// Blankness is judged after trimming but length before it, so 499 letters followed by two spaces
// make 501 and are refused.
bool isTagName(const QString &name)
{
    return !trimUnicode(name).isEmpty() && name.size() <= 500;
}

} // namespace

Json encodeTagPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"tags"_s, row, resolver, kTagColumns);
    const QString name = r.requiredString(u"name"_s);
    const QString normalizedName = r.requiredString(u"normalized_name"_s);
    // One message covers both names, so it does not tell which of them failed.
    if (!isTagName(name) || !isTagName(normalizedName))
        r.fail(u"tags.name ve normalized_name boş olamaz ve en fazla 500 karakter olabilir."_s);
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(name);
    payload["normalized_name"] = textValue(normalizedName);
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

CanonicalTagPayload decodeTagPayload(const Json &payload)
{
    const PayloadMapReader map(u"tags"_s, payload, kTagKeys);
    CanonicalTagFields f;
    // std::tie assigns the pair to members that already exist. Reading the times first means that
    // a fault in them is reported ahead of one in the version, id or names.
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    map.payloadVersion();
    f.syncId = map.syncId();
    f.name = map.text("name", 500);
    f.normalizedName = map.text("normalized_name", 500);
    f.sortOrder = map.finiteNumber("sort_order");
    return CanonicalTagPayload(std::move(f));
}

// Times are written with canonicalUtcText, whereas the encoder uses encoderUtcValue, so a change
// to the time format has to consider both.
Json canonicalPayloadMap(const CanonicalTagFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["normalized_name"] = textValue(f.normalizedName);
    map["sort_order"] = f.sortOrder;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
