#pragma once

#include "domain/document/export/creator_document_export_save.h"

#include <exception>

namespace orvel::testing {

// What a save reported: how often, whether a file was written, and its failure.
struct CreatorDocumentSaveRecorder {
    int calls = 0;
    bool written = false;
    std::exception_ptr failure;

    CreatorDocumentSaveDone done()
    {
        return [this](bool wasWritten, std::exception_ptr error) {
            ++calls;
            written = wasWritten;
            failure = std::move(error);
        };
    }
};

} // namespace orvel::testing
