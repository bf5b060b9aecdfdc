#pragma once

#include "domain/models/notes/note_document.h"
#include "domain/sync/note_document_wire.h"

namespace orvel {

// Where the notes store meets the sync wire.
class SqliteNotesSyncAdapter {
public:
    // The note's sync wire form, parsed strictly: a note that breaks a wire rule or whose
    // payload passes the notes budget fails with the wire's FormatError. Every local write
    // of a note checks its future state through it.
    static NoteDocumentWire documentWire(const NoteDocument &document);
};

} // namespace orvel
