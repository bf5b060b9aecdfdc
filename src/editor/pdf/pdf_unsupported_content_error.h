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

// A character the document font has no glyph for; the dialog names it and finds where it stands.
class PdfUnsupportedCharacterError : public PdfUnsupportedContentError {
public:
    PdfUnsupportedCharacterError(QString message, char32_t codePoint)
        : PdfUnsupportedContentError(std::move(message)), _codePoint(codePoint)
    {
    }

    char32_t codePoint() const noexcept { return _codePoint; }

private:
    char32_t _codePoint;
};

} // namespace orvel
