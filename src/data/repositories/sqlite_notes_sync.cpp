#include "data/repositories/sqlite_notes_sync.h"

#include "domain/models/notes/note_stored_time.h"

namespace orvel {

NoteDocumentWire SqliteNotesSyncAdapter::documentWire(const NoteDocument &document)
{
    const NoteSummary &summary = document.summary;
    const auto time = [](const Instant &instant) { return jsonString(noteStoredTime(instant)); };
    Json map = Json::object();
    map["payload_version"] = 1;
    map["sync_id"] = jsonString(summary.id());
    map["title"] = jsonString(summary.title());
    map["folder_sync_id"] = summary.folderId() ? Json(jsonString(*summary.folderId())) : Json(nullptr);
    map["created_at"] = time(summary.createdAt());
    map["updated_at"] = time(summary.updatedAt());
    map["trashed_at"] = summary.trashedAt() ? Json(time(*summary.trashedAt())) : Json(nullptr);
    map["content"] = document.content.toJson();
    return NoteDocumentWire::fromJson(map);
}

} // namespace orvel
