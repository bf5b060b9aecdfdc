#include "domain/sync/note_document_wire.h"

#include "domain/sync/notes_wire_budget.h"

namespace orvel {

NoteDocumentWire NoteDocumentWire::fromJson(const Json &value)
{
    notes_wire::checkEnvelope(value, {"payload_version", "sync_id", "title", "folder_sync_id", "created_at",
                                      "updated_at", "trashed_at", "content"});
    try {
        NoteDocumentWire wire(TextDocumentContent::fromJson(value["content"]));
        wire._times = notes_wire::times(value);
        wire._syncId = notes_wire::identity(value["sync_id"]);
        wire._title = notes_wire::name(value["title"]);
        wire._folderSyncId = notes_wire::optionalIdentity(value["folder_sync_id"]);
        // The canonical form may be longer than what came in (a time without a fraction
        // leaves with three digits), and it is what travels on.
        validateNotesWireBudget(wire.toJson());
        return wire;
    } catch (const FormatError &) {
        throw notesWireError();
    }
}

Json NoteDocumentWire::toJson() const
{
    Json map = Json::object();
    map["payload_version"] = 1;
    map["sync_id"] = jsonString(_syncId);
    map["title"] = jsonString(_title);
    map["folder_sync_id"] = notes_wire::optionalText(_folderSyncId);
    notes_wire::writeTimes(map, _times);
    map["content"] = _content.toJson();
    return map;
}

} // namespace orvel
