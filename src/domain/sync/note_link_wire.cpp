/*
 * Decodes and encodes the link between a note and its target. The sync id carries no information
 * of its own: decoding derives it again from the two endpoints and the kind, and refuses a payload
 * that disagrees.
 */
#include "domain/sync/note_link_wire.h"

#include "core/errors/errors.h"
#include "domain/document/document_json.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

FormatError noteLinkDataError()
{
    return FormatError(u"Geçersiz not bağlantısı verisi."_s);
}

} // namespace

NoteLinkWire NoteLinkWire::fromJson(const Json &value)
{
    // The key check stands first because the reads after it rely on those keys being present.
    if (!jsonHasExactKeys(value, {"payload_version", "sync_id", "note_sync_id", "target_type", "target_sync_id"})
        || jsonInteger(value["payload_version"]) != 1 || !value["note_sync_id"].is_string()
        || !value["target_sync_id"].is_string())
        throw noteLinkDataError();
    const QString noteSyncId = validateNoteLinkEndpoint(jsonQString(value["note_sync_id"]));
    const Json &type = value["target_type"];
    // A type that is not a string ends up as no kind, so it gets the same message as an unknown
    // code.
    const std::optional<NoteLinkKind> kind =
        type.is_string() ? fromCode<NoteLinkKind>(jsonQString(type)) : std::nullopt;
    if (!kind)
        throw FormatError(u"Geçersiz not bağlantısı türü."_s);
    NoteLinkTarget target(*kind, validateNoteLinkEndpoint(jsonQString(value["target_sync_id"])));
    const Json &syncId = value["sync_id"];
    // The id is computed before the target is moved into the result below.
    const QString linkId = target.linkId(noteSyncId);
    if (!syncId.is_string() || jsonQString(syncId) != linkId)
        throw noteLinkDataError();
    return NoteLinkWire(linkId, noteSyncId, std::move(target));
}

Json NoteLinkWire::toJson() const
{
    Json map = Json::object();
    map["payload_version"] = 1;
    map["sync_id"] = jsonString(_syncId);
    map["note_sync_id"] = jsonString(_noteSyncId);
    map["target_type"] = jsonString(toCode(_target.kind()));
    map["target_sync_id"] = jsonString(_target.syncId());
    return map;
}

} // namespace orvel
