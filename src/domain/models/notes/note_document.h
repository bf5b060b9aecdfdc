#pragma once

#include "domain/document/text_document_content.h"
#include "domain/models/notes/note_summary.h"

namespace orvel {

// A note with its content.
struct NoteDocument {
    NoteSummary summary;
    TextDocumentContent content;
};

} // namespace orvel
