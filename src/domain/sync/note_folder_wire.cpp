/*
 * Turns a folder payload into a checked value and back. The size is tested on the way in only: a
 * few short fields cannot grow near the budget when rewritten in canonical form.
 */
#include "domain/sync/note_folder_wire.h"

#include "domain/sync/notes_wire_budget.h"

namespace orvel {

NoteFolderWire NoteFolderWire::fromJson(const Json &value)
{
    notes_wire::checkEnvelope(value, {"payload_version", "sync_id", "name", "parent_sync_id", "created_at",
                                      "updated_at", "trashed_at"});
    NoteFolderWire wire;
    wire._syncId = notes_wire::identity(value["sync_id"]);
    wire._parentSyncId = notes_wire::optionalIdentity(value["parent_sync_id"]);
    // An absent parent compares unequal to the id, so a top-level folder passes; only a folder
    // naming itself is refused.
    if (wire._parentSyncId == wire._syncId)
        throw notesWireError();
    wire._times = notes_wire::times(value);
    wire._name = notes_wire::name(value["name"]);
    return wire;
}

Json NoteFolderWire::toJson() const
{
    Json map = Json::object();
    map["payload_version"] = 1;
    map["sync_id"] = jsonString(_syncId);
    map["name"] = jsonString(_name);
    map["parent_sync_id"] = notes_wire::optionalText(_parentSyncId);
    notes_wire::writeTimes(map, _times);
    return map;
}

} // namespace orvel
