#pragma once

#include "core/utils/json.h"
#include "domain/sync/notes_wire_fields.h"
#include "domain/document/text_document_content.h"

#include <QString>
#include <optional>

namespace orvel {

// A note as it travels between devices, its content whole. A value that exists is
// valid and fits the notes budget both as received and in its canonical form.
class NoteDocumentWire {
public:
    // Exactly the eight document keys by the notes wire rules; FormatError
    // notesWireError() for any refusal, the content's own included.
    static NoteDocumentWire fromJson(const Json &value);

    const QString &syncId() const { return _syncId; }
    const QString &title() const { return _title; }
    const std::optional<QString> &folderSyncId() const { return _folderSyncId; }
    const Instant &createdAt() const { return _times.createdAt; }
    const Instant &updatedAt() const { return _times.updatedAt; }
    const std::optional<Instant> &trashedAt() const { return _times.trashedAt; }
    const TextDocumentContent &content() const { return _content; }

    // The canonical payload: keys in wire order, instants in UTC with "Z".
    Json toJson() const;

private:
    explicit NoteDocumentWire(TextDocumentContent content) : _content(std::move(content)) {}

    QString _syncId;
    QString _title;
    std::optional<QString> _folderSyncId;
    notes_wire::Times _times;
    TextDocumentContent _content;
};

} // namespace orvel
