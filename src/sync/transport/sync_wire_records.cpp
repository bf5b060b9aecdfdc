/*
 * Turns the sync server's JSON answers into plain records and writes outbound changes as JSON.
 * Each reader first wraps its JSON in a SyncWireObject with the exact key lists and then copies
 * the fields out, so a broken rule throws before a record is returned. Pages and their elements
 * are taken by value, which lets a payload move from the page through its list element into the
 * record. Because the wrapper refers to that same JSON, the checks on a list or payload come
 * before the move.
 */
#include "sync/transport/sync_wire_records.h"

#include "core/errors/errors.h"
#include "sync/transport/sync_wire_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One of the two operations, as a text that every change of a page shares.
QString operationOf(const SyncWireObject &object, const QString &refusal)
{
    static const QString upsert = u"upsert"_s;
    static const QString removal = u"delete"_s;
    // The comparison is exact, so "Upsert" or any third word ends in the caller's refusal text.
    const QString operation = object.string("operation");
    if (operation == upsert)
        return upsert;
    if (operation == removal)
        return removal;
    throw FormatError(refusal);
}

// The payload checked to be an object; null when there is none.
const Json *payloadOf(const SyncWireObject &object)
{
    const Json &payload = object.value("payload");
    if (payload.is_null())
        return nullptr;
    // Called for its throw alone: the payload is neither null nor an object here, and object()
    // refuses it with the fuller context, such as "pull change.payload".
    if (!payload.is_object())
        SyncWireObject::object(payload, object.context() + u".payload"_s);
    return &payload;
}

// Accepts version 1 alone; a 2 is refused before the page's elements are read. The context is
// passed separately because the snapshot page reports itself as "snapshot" here, not under its
// wrapper's name.
qint64 schemaVersionOf(const SyncWireObject &object, const QString &context)
{
    const qint64 version = object.integer("schema_version");
    if (version != 1)
        throw FormatError(context + u".schema_version desteklenmiyor: "_s + QString::number(version) + u"."_s);
    return version;
}

// One element that is not a text refuses the whole list. Order, duplicates and empty texts are
// kept as received.
QStringList textListOf(const SyncWireObject &object, const char *key)
{
    QStringList texts;
    for (const Json &element : object.list(key)) {
        if (!element.is_string())
            object.fail(key, u" yalnızca metin içermeli."_s);
        texts.append(jsonText(element.get<std::string>()));
    }
    return texts;
}

} // namespace

// Converting to UTC first gives equal moments the same text, whatever zone the instant was held
// in.
QString syncWireInstant(const Instant &instant) { return instant.toUtc().toIsoString(); }

SyncTokens SyncTokens::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"tokens"_s,
                           {"account_id", "device_id", "access_token", "access_expires_at",
                            "refresh_token", "refresh_expires_at"});
    SyncTokens tokens;
    tokens.accountId = o.string("account_id");
    tokens.deviceId = o.string("device_id");
    tokens.accessToken = o.string("access_token");
    tokens.accessExpiresAt = o.date("access_expires_at");
    tokens.refreshToken = o.string("refresh_token");
    tokens.refreshExpiresAt = o.date("refresh_expires_at");
    return tokens;
}

bool SyncTokens::operator==(const SyncTokens &other) const
{
    return accountId == other.accountId && deviceId == other.deviceId && accessToken == other.accessToken
        && accessExpiresAt.isAtSameMomentAs(other.accessExpiresAt) && refreshToken == other.refreshToken
        && refreshExpiresAt.isAtSameMomentAs(other.refreshExpiresAt);
}

SyncRegistration SyncRegistration::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"registration"_s, {"registration_id", "expires_at"});
    // The braces fill members by position, so this order must follow the struct's declaration.
    return {o.string("registration_id"), o.date("expires_at")};
}

SyncPairingCode SyncPairingCode::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"pairing_code"_s, {"pairing_code", "expires_at"});
    return {o.string("pairing_code"), o.date("expires_at")};
}

SyncAccount SyncAccount::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"account"_s,
                           {"account_id", "has_credentials", "email_verified", "plan_code",
                            "active_device_count", "device_limit"},
                           {"email"});
    SyncAccount account;
    account.accountId = o.string("account_id");
    // The key is optional, so an absent email and a null one both leave the field unset.
    account.email = o.nullableString("email");
    account.hasCredentials = o.boolean("has_credentials");
    account.emailVerified = o.boolean("email_verified");
    // Read only for its check: the key must hold a non-empty text, but the record does not keep
    // it.
    o.string("plan_code");
    account.activeDeviceCount = o.integer("active_device_count");
    account.deviceLimit = o.integer("device_limit");
    return account;
}

SyncDevice SyncDevice::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"device"_s, {"device_id", "first_seen_at", "last_seen_at"},
                           {"device_name", "revoked_at", "is_current"});
    SyncDevice device;
    device.deviceId = o.string("device_id");
    device.deviceName = o.nullableString("device_name");
    // Validated as a UTC date and then dropped, since the record has no field for it.
    o.date("first_seen_at");
    device.lastSeenAt = o.date("last_seen_at");
    // date() refuses null, so null or absence must be sorted out first; either leaves the field
    // unset.
    if (!o.isNull("revoked_at"))
        device.revokedAt = o.date("revoked_at");
    // An absent or null flag counts as false. Any other value still goes through boolean(), so a
    // text such as "true" is refused.
    device.isCurrent = !o.isNull("is_current") && o.boolean("is_current");
    return device;
}

SyncAccountAuditEvent SyncAccountAuditEvent::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"audit_event"_s,
                           {"id", "event_type", "details", "created_at"}, {"actor_device_id"});
    o.integer("id");
    SyncAccountAuditEvent event;
    event.eventType = o.string("event_type");
    event.actorDeviceId = o.nullableString("actor_device_id");
    // Only the outer shape is checked; the keys inside are neither checked nor kept.
    SyncWireObject::object(o.value("details"), u"audit_event.details"_s);
    event.createdAt = o.date("created_at");
    return event;
}

SyncChange syncChangeFromJson(Json json)
{
    const SyncWireObject o(json, u"pull change"_s,
                           {"payload", "operation", "sync_id", "entity_type", "entity_key",
                            "client_changed_at", "server_event_id", "source_device_id",
                            "source_request_id"});
    // The check runs before the fields are read, but the move waits until the end.
    const bool hasPayload = payloadOf(o) != nullptr;
    SyncChange change;
    change.operation = operationOf(o, u"pull change.operation geçersiz."_s);
    change.syncId = o.string("sync_id");
    change.entityType = o.string("entity_type");
    change.entityKey = o.string("entity_key");
    change.clientChangedAt = o.date("client_changed_at");
    change.serverEventId = o.integer("server_event_id");
    change.sourceDeviceId = o.string("source_device_id");
    change.sourceRequestId = o.string("source_request_id");
    // Moved last because `o` reads this same json: afterwards the member is null, and `o` would
    // report no payload.
    if (hasPayload)
        change.payload = std::move(json["payload"]);
    return change;
}

SyncPullResult SyncPullResult::fromJson(Json json)
{
    // `o` reads through a reference that stays valid while the changes are moved out of their list.
    const SyncWireObject o(json, u"pull"_s, {"schema_version", "changes", "has_more", "next_cursor"});
    SyncPullResult result;
    result.schemaVersion = schemaVersionOf(o, u"pull"_s);
    // Proves the list is an array before the loop below. Without it a null would iterate as an
    // empty page, and an object would be walked member by member.
    o.list("changes");
    result.hasMore = o.boolean("has_more");
    // The key is known to exist, so operator[] inserts nothing; it serves to get the mutable
    // access that `o` does not give.
    Json &changes = json["changes"];
    result.changes.reserve(changes.size());
    // Each element is left null once moved, so the list must not be read again. A single refused
    // change throws and discards the whole page, cursor included.
    for (Json &change : changes)
        result.changes.push_back(syncChangeFromJson(std::move(change)));
    result.nextCursor = o.integer("next_cursor");
    return result;
}

SyncPullAckResult SyncPullAckResult::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"pull ack"_s, {"applied_cursor"});
    return {o.integer("applied_cursor")};
}

SyncPushResult SyncPushResult::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"push"_s, {"accepted_sync_ids", "ignored_sync_ids", "next_cursor"});
    SyncPushResult result;
    result.acceptedSyncIds = textListOf(o, "accepted_sync_ids");
    result.ignoredSyncIds = textListOf(o, "ignored_sync_ids");
    // Checked as a non-negative integer but not kept, so callers of a push get no cursor from this
    // result.
    o.integer("next_cursor");
    return result;
}

SyncSnapshotStart SyncSnapshotStart::fromJson(const Json &json)
{
    const SyncWireObject o(json, u"snapshot start"_s, {"snapshot_cursor", "snapshot_id", "expires_at"});
    SyncSnapshotStart start;
    start.snapshotCursor = o.integer("snapshot_cursor");
    start.snapshotId = o.string("snapshot_id");
    start.expiresAt = o.date("expires_at");
    return start;
}

SyncSnapshotRecord SyncSnapshotRecord::fromJson(Json json)
{
    const SyncWireObject o(json, u"snapshot record"_s,
                           {"operation", "payload", "sync_id", "entity_type", "entity_key",
                            "client_changed_at", "source_device_id", "source_request_id"});
    SyncSnapshotRecord record;
    record.operation = operationOf(o, u"snapshot record.operation geçersiz."_s);
    // The later reads touch other keys, so moving the payload this early is harmless to them. The
    // two checks below must ask record.payload, since the json member is null by then.
    if (payloadOf(o))
        record.payload = std::move(json["payload"]);
    // Stricter than syncChangeFromJson, which lets this pair through: here a delete with the
    // payload {} is refused, as is an upsert with null.
    if (record.operation == u"delete"_s && record.payload)
        throw FormatError(u"snapshot delete payload null olmalı."_s);
    if (record.operation == u"upsert"_s && !record.payload)
        throw FormatError(u"snapshot upsert payload nesne olmalı."_s);
    record.syncId = o.string("sync_id");
    record.entityType = o.string("entity_type");
    record.entityKey = o.string("entity_key");
    record.clientChangedAt = o.date("client_changed_at");
    record.sourceDeviceId = o.string("source_device_id");
    record.sourceRequestId = o.string("source_request_id");
    return record;
}

SyncSnapshotPage SyncSnapshotPage::fromJson(Json json)
{
    // `o` reads through a reference that stays valid while the records are moved out of their list.
    const SyncWireObject o(json, u"snapshot page"_s,
                           {"schema_version", "has_more", "records", "snapshot_id",
                            "snapshot_cursor", "next_after_sync_id"});
    SyncSnapshotPage page;
    page.schemaVersion = schemaVersionOf(o, u"snapshot"_s);
    // Tested by hand instead of through boolean() so that the message starts with "snapshot." and
    // not "snapshot page.".
    if (!o.value("has_more").is_boolean())
        throw FormatError(u"snapshot.has_more boolean olmalı."_s);
    page.hasMore = o.value("has_more").get<bool>();
    // Must come before the loop, which would take a null for a page without records.
    o.list("records");
    page.snapshotId = o.string("snapshot_id");
    page.snapshotCursor = o.integer("snapshot_cursor");
    Json &records = json["records"];
    page.records.reserve(records.size());
    for (Json &record : records)
        page.records.push_back(SyncSnapshotRecord::fromJson(std::move(record)));
    // The key itself is required, but its value may be null, which leaves the field unset. Nothing
    // here ties it to has_more.
    if (!o.isNull("next_after_sync_id"))
        page.nextAfterSyncId = o.string("next_after_sync_id");
    return page;
}

// Builds the text by hand because the key order and the payload bytes must stay fixed. Existing
// content of `out` is kept, so several mutations can be appended to one buffer.
void SyncMutation::appendCanonicalJsonUtf8(std::string &out) const
{
    // Each key literal carries its own brace or comma, quotes and colon, leaving just the value to
    // append.
    const auto field = [&](const char *key, const QString &value) {
        out += key;
        appendJsonText(out, value);
    };
    field("{\"sync_id\":", syncId);
    field(",\"entity_type\":", entityType);
    field(",\"entity_key\":", entityKey);
    field(",\"operation\":", operation);
    field(",\"client_changed_at\":", syncWireInstant(clientChangedAt));
    out += ",\"payload\":";
    // Inserted without parsing or escaping, so payloadJson must already be valid JSON. A delete's
    // "null" ends the object as ,"payload":null}.
    const QByteArray payload = payloadJson.toUtf8();
    out.append(payload.constData(), std::size_t(payload.size()));
    out += '}';
}

// Takes the payload from the parsed `payload` field, whereas the canonical text takes payloadJson.
// Nothing here compares the two, so whoever fills a mutation must keep them in step.
Json SyncMutation::toJson() const
{
    Json json = Json::object();
    json["sync_id"] = jsonString(syncId);
    json["entity_type"] = jsonString(entityType);
    json["entity_key"] = jsonString(entityKey);
    json["operation"] = jsonString(operation);
    json["client_changed_at"] = jsonString(syncWireInstant(clientChangedAt));
    // An unset payload is written as an explicit null, so the key is present for a delete too.
    json["payload"] = payload ? *payload : Json(nullptr);
    return json;
}

} // namespace orvel
