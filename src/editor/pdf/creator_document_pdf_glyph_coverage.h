#pragma once

namespace orvel {

class CreatorDocumentPdfFontSet;
class CreatorDocumentPdfLayout;
class CreatorDocumentPdfPage;

// Every character of every text run, page by page, has a glyph in its run's face; line breaks
// are not drawn and not looked at. The first that has none fails with
// PdfUnsupportedCharacterError "Noto Sans PDF fontu şu karakteri desteklemiyor: " + the
// character + " (U+" + its code in upper-case hexadecimal + ").".
void validateCreatorDocumentPdfGlyphCoverage(const CreatorDocumentPdfLayout &layout,
                                             const CreatorDocumentPdfFontSet &fonts);
// The same for one page.
void validateCreatorDocumentPdfGlyphCoverage(const CreatorDocumentPdfPage &page, const CreatorDocumentPdfFontSet &fonts);

// Whether a character ends a line rather than showing a glyph: LF, CR, U+2028 and U+2029.
bool isCreatorDocumentPdfLineBreak(char32_t codePoint);

} // namespace orvel
