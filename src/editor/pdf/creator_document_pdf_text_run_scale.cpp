/*
 * Computes the horizontal stretch for a text run, and refuses to stretch when the PDF font and the
 * editor's measurement disagree too much.
 */
#include "editor/pdf/creator_document_pdf_text_run_scale.h"

#include "editor/pdf/pdf_unsupported_content_error.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

double creatorDocumentPdfTextRunScale(double advance, double fontSize, double measuredWidth)
{
    for (const double value : {advance, fontSize, measuredWidth})
        if (!std::isfinite(value) || value < 0)
            throw StateError(u"A PDF text run has invalid measured glyph advances."_s);
    // The factor 0.75 is applied to both widths and cancels out: advance 2 at size 16 measured 30
    // wide gives 22.5 / 24 = 0.9375.
    const double pdfWidth = advance * fontSize * 0.75;
    if (pdfWidth > 0) {
        const double scale = measuredWidth * 0.75 / pdfWidth;
        if (!std::isfinite(scale) || scale < 0.75 || scale > 1.25)
            throw PdfUnsupportedContentError(u"PDF yazı tipi ölçümü, düzenleyici metin geometrisiyle eşleşmiyor."_s);
        return scale;
    }
    if (measuredWidth * 0.75 > 0.9375)
        throw PdfUnsupportedContentError(u"PDF aktarımı ölçülmüş genişliği sıfır olan yazı gliflerini yerleştiremiyor."_s);
    // Neither side has a width worth scaling, and dividing by zero is avoided.
    return 1;
}

} // namespace orvel
