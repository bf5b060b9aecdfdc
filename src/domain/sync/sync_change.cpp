/*
 * Writes a pulled change as its wire object, in which all nine keys are present and a missing
 * value is null.
 */
#include "domain/sync/sync_change.h"

#include "domain/document/document_json.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

Json optionalTextValue(const std::optional<QString> &text)
{
    // A default Json is null, so an absent source differs from an empty text.
    return text ? jsonStringValue(*text) : Json();
}

} // namespace

Json SyncChange::toJson() const
{
    Json json = Json::object();
    json["sync_id"] = jsonStringValue(syncId);
    json["entity_type"] = jsonStringValue(entityType);
    json["entity_key"] = jsonStringValue(entityKey);
    json["operation"] = jsonStringValue(operation);
    json["client_changed_at"] = jsonStringValue(clientChangedAt.toUtc().toIsoString());
    // Anything but an object, whatever the operation, is written as null.
    json["payload"] = payload.is_object() ? payload : Json();
    json["server_event_id"] = serverEventId;
    json["source_device_id"] = optionalTextValue(sourceDeviceId);
    json["source_request_id"] = optionalTextValue(sourceRequestId);
    return json;
}

} // namespace orvel
