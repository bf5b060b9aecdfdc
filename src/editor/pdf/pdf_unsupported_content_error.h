#pragma once

#include "core/errors/errors.h"

namespace orvel {

// Content that a PDF export cannot reproduce faithfully (a character the document font lacks,
// a text layout the PDF cannot place); the message is the user's, in Turkish. The export
// dialog tells it apart from every other failure.
class PdfUnsupportedContentError : public OrvelError {
public:
    using OrvelError::OrvelError;
};

} // namespace orvel
