#include "domain/sync/sync_change.h"

#include "core/errors/errors.h"
#include "domain/document/document_json.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

FormatError malformed(const QString &key)
{
    return FormatError(u"pull change."_s + key + u" geçersiz."_s);
}

QString requiredText(const Json &value, const char *key)
{
    const Json &entry = jsonEntry(value, key);
    if (!entry.is_string() || entry.get_ref<const std::string &>().empty())
        throw malformed(QString::fromLatin1(key));
    return jsonQString(entry);
}

std::optional<QString> optionalText(const Json &value, const char *key)
{
    const Json &entry = jsonEntry(value, key);
    if (entry.is_null())
        return std::nullopt;
    if (!entry.is_string())
        throw malformed(QString::fromLatin1(key));
    return jsonQString(entry);
}

Json optionalTextValue(const std::optional<QString> &text)
{
    return text ? jsonStringValue(*text) : Json();
}

} // namespace

SyncChange SyncChange::fromJson(const Json &value)
{
    if (!jsonHasExactKeys(value, {"sync_id", "entity_type", "entity_key", "operation", "client_changed_at", "payload",
                                  "server_event_id", "source_device_id", "source_request_id"}))
        throw FormatError(u"pull change alanları geçersiz."_s);
    SyncChange change;
    change.syncId = requiredText(value, "sync_id");
    change.entityType = requiredText(value, "entity_type");
    change.entityKey = requiredText(value, "entity_key");
    change.operation = jsonEntry(value, "operation").is_string() ? jsonQString(value["operation"]) : QString();
    if (change.operation != u"upsert"_s && change.operation != u"delete"_s)
        throw FormatError(u"pull change.operation geçersiz."_s);
    const std::optional<Instant> changedAt = Instant::tryParse(requiredText(value, "client_changed_at"));
    if (!changedAt)
        throw malformed(u"client_changed_at"_s);
    change.clientChangedAt = changedAt->toUtc();
    change.payload = value["payload"];
    if (!(change.payload.is_object() || (change.isDelete() && change.payload.is_null())))
        throw malformed(u"payload"_s);
    const std::optional<qint64> eventId = jsonInteger(value["server_event_id"]);
    if (!eventId)
        throw malformed(u"server_event_id"_s);
    change.serverEventId = *eventId;
    change.sourceDeviceId = optionalText(value, "source_device_id");
    change.sourceRequestId = optionalText(value, "source_request_id");
    return change;
}

Json SyncChange::toJson() const
{
    Json json = Json::object();
    json["sync_id"] = jsonStringValue(syncId);
    json["entity_type"] = jsonStringValue(entityType);
    json["entity_key"] = jsonStringValue(entityKey);
    json["operation"] = jsonStringValue(operation);
    json["client_changed_at"] = jsonStringValue(clientChangedAt.toUtc().toIsoString());
    json["payload"] = payload.is_object() ? payload : Json();
    json["server_event_id"] = serverEventId;
    json["source_device_id"] = optionalTextValue(sourceDeviceId);
    json["source_request_id"] = optionalTextValue(sourceRequestId);
    return json;
}

} // namespace orvel
