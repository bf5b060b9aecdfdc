#pragma once

#include "domain/document/text_document_content.h"

#include <QString>

namespace orvel {

// One revision opened for preview. Its hash names exactly the snapshot text that was
// read, so a restore can refuse a snapshot that changed since.
struct NoteRevisionPreview {
    QString revisionId;
    QString documentId;
    QString title;
    TextDocumentContent content;
    QString snapshotHash;
};

} // namespace orvel
