/*
 * Decodes each run's UTF-16 text into code points and looks each one up in the run's own face,
 * stopping with an exception at the first miss. The layout overload only loops over the page one,
 * so both apply the same rule.
 */
#include "editor/pdf/creator_document_pdf_glyph_coverage.h"

#include "editor/pdf/creator_document_pdf_font_set.h"
#include "editor/pdf/creator_document_pdf_layout.h"
#include "editor/pdf/pdf_unsupported_content_error.h"

using namespace Qt::StringLiterals;

namespace orvel {

bool isCreatorDocumentPdfLineBreak(char32_t codePoint)
{
    return codePoint == u'\n' || codePoint == u'\r' || codePoint == 0x2028 || codePoint == 0x2029;
}

void validateCreatorDocumentPdfGlyphCoverage(const CreatorDocumentPdfLayout &layout,
                                             const CreatorDocumentPdfFontSet &fonts)
{
    for (const CreatorDocumentPdfPage &page : layout.pages())
        validateCreatorDocumentPdfGlyphCoverage(page, fonts);
}

void validateCreatorDocumentPdfGlyphCoverage(const CreatorDocumentPdfPage &page, const CreatorDocumentPdfFontSet &fonts)
{
    for (const CreatorDocumentPdfTextRun &run : page.textRuns()) {
        const QString &text = run.text;
        // The step is in the body: i moves by 1 or 2 units, so the low half of a pair is not
        // checked again by itself.
        for (qsizetype i = 0; i < text.size();) {
            // A pair is one character; an unpaired surrogate is checked, and named, alone.
            const qsizetype length =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            // D83D followed by DE00 gives length 2 and U+1F600; D83D at the end of the text gives
            // length 1 and is looked up as U+D83D.
            const char32_t codePoint =
                length == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
            // Line breaks are tested first, so a face without glyphs for them does not fail the
            // page.
            if (!isCreatorDocumentPdfLineBreak(codePoint) && !fonts.supports(run.fontFace, codePoint))
                throw PdfUnsupportedCharacterError(u"Noto Sans PDF fontu şu karakteri desteklemiyor: "_s
                                                       + text.mid(i, length) + u" (U+"_s
                                                       + QString::number(quint32(codePoint), 16).toUpper() + u")."_s,
                                                   codePoint);
            i += length;
        }
    }
}

} // namespace orvel
