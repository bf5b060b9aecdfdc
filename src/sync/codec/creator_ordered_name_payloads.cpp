/*
 * Carries production stages, collaboration statuses and device categories between database rows,
 * JSON payloads and typed records. Each kind has its own encoder, decoder and canonicalPayloadMap
 * overload, held together by a list of column names and a list of key names. Encoders read through
 * PayloadRowReader and decoders through PayloadMapReader, and both trim the name. Stages and
 * categories also share the helpers for the package seed mark, which statuses do not have.
 */
#include "sync/codec/creator_ordered_name_payloads.h"

#include "core/utils/text.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The names here must stay in step with the encoder, and those in kStageKeys with both the decoder
// and the map, since all of them address fields by these texts.
const std::vector<QString> kStageColumns = {u"id"_s,         u"sync_id"_s,     u"name"_s,
                                            u"sort_order"_s, u"created_at"_s,  u"updated_at"_s,
                                            u"base_status"_s, u"is_archived"_s, u"package_seed"_s};
const std::vector<const char *> kStageKeys = {"payload_version", "sync_id",    "name",        "base_status",
                                              "package_seed",    "sort_order", "is_archived", "created_at",
                                              "updated_at"};

// Statuses have no optional names: their encoder and decoder pass no such list to the readers.
const std::vector<QString> kStatusColumns = {u"id"_s,         u"sync_id"_s,    u"name"_s,
                                             u"sort_order"_s, u"created_at"_s, u"updated_at"_s};
const std::vector<const char *> kStatusKeys = {"payload_version", "sync_id",    "name",
                                               "sort_order",      "created_at", "updated_at"};

const std::vector<QString> kDeviceCategoryColumns = {u"package_seed"_s, u"id"_s,         u"sync_id"_s,
                                               u"name"_s,         u"created_at"_s, u"sort_order"_s};
const std::vector<const char *> kDeviceCategoryKeys = {"payload_version", "sync_id",    "name",
                                                 "package_seed",    "sort_order", "created_at"};

// Shared by stages and device categories. None of the encoders here reads id.
const std::vector<QString> kSeededOptionalColumns = {u"id"_s, u"package_seed"_s};
const std::vector<const char *> kSeededOptionalKeys = {"package_seed"};

// A row without the column counts as not seeded. The has() test must come first, so that the
// boolean is read only from a column that is there.
bool rowPackageSeed(const PayloadRowReader &r)
{
    return r.has(u"package_seed"_s) && r.sqliteBoolean(u"package_seed"_s);
}

// A missing key and an explicit false both give false. As writePackageSeed then leaves the key
// out, the two payloads end in the same canonical map.
bool payloadPackageSeed(const PayloadMapReader &map)
{
    return map.has("package_seed") && map.boolean("package_seed");
}

// The mark is sent only when it is set, never as false.
void writePackageSeed(Json &payload, bool packageSeed)
{
    if (packageSeed)
        payload["package_seed"] = true;
}

} // namespace

// Tests the name, the base status and the order of the times together and reports them with one
// message. That is why the name is trimmed here directly and not through trimmedText, which takes
// a message of its own.
Json encodeCreatorProductionStagePayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_production_stages"_s, row, resolver, kStageColumns, kSeededOptionalColumns);
    const bool packageSeed = rowPackageSeed(r);
    const QString name = trimUnicode(r.requiredString(u"name"_s));
    const QString baseStatusCode = r.requiredString(u"base_status"_s);
    const Instant createdAt = r.timestamp(u"created_at"_s);
    const Instant updatedAt = r.timestamp(u"updated_at"_s);
    // An unknown code gives an empty optional, which the test below refuses.
    const std::optional<CreatorContentStatus> baseStatus = fromCode<CreatorContentStatus>(baseStatusCode);
    // The length is measured after trimming: a name of spaces only becomes empty and fails, 500
    // units pass and 501 fail. Equal times pass, because only an earlier updated_at is refused.
    if (name.isEmpty() || name.size() > 500 || !baseStatus || updatedAt.isBefore(createdAt))
        r.fail(u"Üretim aşaması geçersiz."_s);
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(name);
    // The stored code is sent as it stands; by now it is known to match a CreatorContentStatus.
    payload["base_status"] = textValue(baseStatusCode);
    writePackageSeed(payload, packageSeed);
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["is_archived"] = r.sqliteBoolean(u"is_archived"_s);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

// The base status is settled first, so an unknown one is reported ahead of a bad time, sync id or
// name.
CanonicalCreatorProductionStagePayload decodeCreatorProductionStagePayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_production_stages"_s, payload, kStageKeys, kSeededOptionalKeys);
    CanonicalCreatorProductionStageFields f;
    const std::optional<CreatorContentStatus> baseStatus = fromCode<CreatorContentStatus>(map.text("base_status", 32));
    // Without this test the dereference below would act on an empty optional.
    if (!baseStatus)
        map.fail(u"Üretim aşaması temel durumu geçersiz."_s);
    f.baseStatus = *baseStatus;
    // Both values are Instants, so swapping the two targets would still compile; the order has to
    // stay created, then updated.
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    f.packageSeed = payloadPackageSeed(map);
    map.payloadVersion();
    f.syncId = map.syncId();
    // Trimmed so that names differing only in outer spaces decode to equal records.
    f.name = trimUnicode(map.text("name", 500));
    f.sortOrder = map.finiteNumber("sort_order");
    f.isArchived = map.boolean("is_archived");
    return CanonicalCreatorProductionStagePayload(std::move(f));
}

// toCode reverses the fromCode of the decoder, so the base status returns to its text form. The
// seed mark is the one key that can be absent.
Json canonicalPayloadMap(const CanonicalCreatorProductionStageFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["base_status"] = textValue(toCode(f.baseStatus));
    map["sort_order"] = f.sortOrder;
    map["is_archived"] = f.isArchived;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    writePackageSeed(map, f.packageSeed);
    return map;
}

// trimmedText takes the limit and the message, and orderedChangeTimes reads both times as a pair,
// so no separate test is needed here as it is for stages.
Json encodeCreatorCollaborationStatusPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_collaboration_statuses"_s, row, resolver, kStatusColumns);
    const QString name = r.trimmedText(
        u"name"_s, 500, u"creator_collaboration_statuses.name boş olamaz ve en fazla 500 karakter olabilir."_s);
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(name);
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

// Each key is required, so the record needs no flags for what arrived.
CanonicalCreatorCollaborationStatusPayload decodeCreatorCollaborationStatusPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_collaboration_statuses"_s, payload, kStatusKeys);
    CanonicalCreatorCollaborationStatusFields f;
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    map.payloadVersion();
    f.syncId = map.syncId();
    f.name = trimUnicode(map.text("name", 500));
    f.sortOrder = map.finiteNumber("sort_order");
    return CanonicalCreatorCollaborationStatusPayload(std::move(f));
}

// Writes the full set of status keys every time, whatever the values are.
Json canonicalPayloadMap(const CanonicalCreatorCollaborationStatusFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["sort_order"] = f.sortOrder;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

// A category has no updated_at, so a single timestamp is read and there is no order of times to
// check.
Json encodeCreatorDeviceCategoryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_device_categories"_s, row, resolver, kDeviceCategoryColumns, kSeededOptionalColumns);
    const bool packageSeed = rowPackageSeed(r);
    const QString name = r.trimmedText(
        u"name"_s, 500, u"creator_device_categories.name boş olamaz ve en fazla 500 karakter olabilir."_s);
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(name);
    writePackageSeed(payload, packageSeed);
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    return payload;
}

// The seed mark is read before the other fields; a payload without it decodes as an ordinary
// category.
CanonicalCreatorDeviceCategoryPayload decodeCreatorDeviceCategoryPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_device_categories"_s, payload, kDeviceCategoryKeys, kSeededOptionalKeys);
    CanonicalCreatorDeviceCategoryFields f;
    f.packageSeed = payloadPackageSeed(map);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.name = trimUnicode(map.text("name", 500));
    f.sortOrder = map.finiteNumber("sort_order");
    f.createdAt = map.timestamp("created_at");
    return CanonicalCreatorDeviceCategoryPayload(std::move(f));
}

// A category decoded without the seed mark gives a map without that key, not one holding false.
Json canonicalPayloadMap(const CanonicalCreatorDeviceCategoryFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["sort_order"] = f.sortOrder;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    writePackageSeed(map, f.packageSeed);
    return map;
}

} // namespace orvel
