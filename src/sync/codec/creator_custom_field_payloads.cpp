/*
 * Converts custom field definitions and custom field values between rows and payloads. The payload
 * is the domain record's own JSON with a version key added, so decoding removes that key and lets
 * the record class read the rest. Encoding builds a candidate payload from the row, runs it
 * through the matching decoder and returns what the decoded record writes, not the candidate. A
 * value also belongs to exactly one owner, whose local id is found in one of three columns and
 * sent as a single target sync id.
 */
#include "sync/codec/creator_custom_field_payloads.h"

#include "sync/codec/local_sync_id_resolver.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_format_errors.h"
#include "sync/codec/payload_row_reader.h"

#include <array>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kDefinitionColumns = {u"id"_s,         u"sync_id"_s,     u"scope"_s,
                                                 u"field_type"_s, u"name"_s,        u"options_json"_s,
                                                 u"sort_order"_s, u"is_archived"_s, u"created_at"_s,
                                                 u"updated_at"_s};
const std::vector<const char *> kDefinitionKeys = {"payload_version", "sync_id",    "scope",       "field_type",
                                                   "name",            "options",    "sort_order",  "is_archived",
                                                   "created_at",      "updated_at"};

// The columns device_id, idea_id and collaboration_id have no payload keys of their own; together
// they become target_sync_id, with the scope telling which kind of record it names.
const std::vector<QString> kValueColumns = {u"id"_s,        u"sync_id"_s,          u"field_sync_id"_s,
                                            u"scope"_s,     u"device_id"_s,        u"idea_id"_s,
                                            u"collaboration_id"_s, u"value_text"_s, u"created_at"_s,
                                            u"updated_at"_s};
const std::vector<const char *> kValueKeys = {"payload_version", "sync_id", "field_sync_id", "scope",
                                              "target_sync_id",  "value",   "created_at",    "updated_at"};

// The owner column of each scope and the table its local id names.
struct ValueOwner {
    CreatorCustomFieldScope scope;
    QString column;
    QString table;
};

// Each scope that fromCode can return needs an entry here. Without one, a row with no owner column
// set would pass the loop in the value encoder and leave its owner pointer null.
const std::array<ValueOwner, 3> kValueOwners = {{
    {CreatorCustomFieldScope::inventory, u"device_id"_s, u"creator_devices"_s},
    {CreatorCustomFieldScope::idea, u"idea_id"_s, u"creator_content_ideas"_s},
    {CreatorCustomFieldScope::collaboration, u"collaboration_id"_s, u"creator_collaborations"_s},
}};

// The payload without its version, as the record reader takes it.
Json recordJson(const Json &payload)
{
    // The payload belongs to the caller and is const, so the key is erased from a copy.
    Json record = payload;
    record.erase("payload_version");
    return record;
}

// The counterpart of recordJson: it puts back the version key that the record's own JSON does not
// carry. Both toMap methods go through it.
Json withPayloadVersion(const Json &record)
{
    Json map = Json::object();
    map["payload_version"] = 1;
    for (const auto &[key, value] : record.items())
        map[key] = value;
    return map;
}

} // namespace

Json CanonicalCreatorCustomFieldDefinitionPayload::toMap() const
{
    return withPayloadVersion(_definition.toJson());
}

Json CanonicalCreatorCustomFieldValuePayload::toMap() const
{
    return withPayloadVersion(_value.toJson());
}

Json encodeCreatorCustomFieldDefinitionPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_custom_field_definitions"_s, row, resolver, kDefinitionColumns);
    Json candidate = Json::object();
    candidate["payload_version"] = 1;
    candidate["sync_id"] = textValue(r.requiredString(u"sync_id"_s));
    // This and the next two values are passed on as stored, without first asking for text, so that
    // the decoder judges them and words the refusal.
    candidate["scope"] = sqlValueJson(r.required(u"scope"_s));
    candidate["field_type"] = sqlValueJson(r.required(u"field_type"_s));
    candidate["name"] = sqlValueJson(r.required(u"name"_s));
    const QString options = r.requiredString(u"options_json"_s);
    // Everything that may fail in the parsing or the decoding runs inside this lambda, so that the
    // failure leaves as an encoder refusal. The options text is fetched before it, but parsed
    // within.
    return encodedThroughDecoder([&] {
        candidate["options"] = parseJson(options);
        candidate["sort_order"] = r.requiredNumber(u"sort_order"_s);
        candidate["is_archived"] = r.sqliteBoolean(u"is_archived"_s);
        candidate["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
        candidate["updated_at"] = encoderUtcValue(r.timestamp(u"updated_at"_s));
        return decodeCreatorCustomFieldDefinitionPayload(candidate).toMap();
    });
}

CanonicalCreatorCustomFieldDefinitionPayload decodeCreatorCustomFieldDefinitionPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_custom_field_definitions"_s, payload, kDefinitionKeys);
    map.payloadVersion();
    // The reader has dealt with the keys and the version by now; the record class reads the fields
    // itself, and its format errors are turned into decoder refusals.
    return CanonicalCreatorCustomFieldDefinitionPayload(refusingFormatErrors(map, [&] { return CreatorCustomFieldDefinition::fromJson(recordJson(payload)); }));
}

Json encodeCreatorCustomFieldValuePayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_custom_field_values"_s, row, resolver, kValueColumns);
    const SqlValue &scopeValue = r.required(u"scope"_s);
    // A scope that is not text gives no value without being looked up, and so shares the refusal
    // below with an unknown code.
    const std::optional<CreatorCustomFieldScope> scope =
        scopeValue.isText() ? fromCode<CreatorCustomFieldScope>(scopeValue.toText()) : std::nullopt;
    if (!scope)
        r.fail(u"Özel alan kayıt türü geçersiz."_s);
    const ValueOwner *owner = nullptr;
    for (const ValueOwner &candidateOwner : kValueOwners) {
        // A null column means this kind of owner is not set; localId is called only for a column
        // that holds something.
        const std::optional<qint64> id = r.required(candidateOwner.column).isNull()
            ? std::nullopt
            : std::optional<qint64>(r.localId(candidateOwner.column));
        // A column must be filled exactly when it belongs to the row's scope. With scope idea and
        // idea_id 7, the other two columns must be null: a device_id beside it fails on the first
        // entry, and a null idea_id fails on the second. One test thus refuses a missing, an extra
        // and a mismatched owner.
        if (id.has_value() != (candidateOwner.scope == *scope))
            r.fail(u"Özel alan tam bir üst kayda ait olmalı."_s);
        // The pointer refers to an element of the constant array, so it stays valid after the
        // loop.
        if (id)
            owner = &candidateOwner;
    }
    // The loop has matched exactly one entry, so owner is set here. The local id is turned into a
    // sync id because other devices do not share local ids.
    const std::optional<QString> target = resolver.resolve(owner->table, r.localId(owner->column));
    if (!target)
        r.fail(u"Özel alan üst kayıt kimliği çözülemedi."_s);
    Json candidate = payloadHeader(r.syncId());
    candidate["field_sync_id"] = sqlValueJson(r.required(u"field_sync_id"_s));
    candidate["scope"] = textValue(toCode(*scope));
    candidate["target_sync_id"] = textValue(*target);
    candidate["value"] = sqlValueJson(r.required(u"value_text"_s));
    candidate["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    candidate["updated_at"] = encoderUtcValue(r.timestamp(u"updated_at"_s));
    // Returns the decoded record's own JSON, so a row the decoder would refuse is stopped here and
    // not sent.
    return encodedThroughDecoder([&] { return decodeCreatorCustomFieldValuePayload(candidate).toMap(); });
}

CanonicalCreatorCustomFieldValuePayload decodeCreatorCustomFieldValuePayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_custom_field_values"_s, payload, kValueKeys);
    map.payloadVersion();
    return CanonicalCreatorCustomFieldValuePayload(refusingFormatErrors(map, [&] { return CreatorCustomFieldValue::fromJson(recordJson(payload)); }));
}

} // namespace orvel
