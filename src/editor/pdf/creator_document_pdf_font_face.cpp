/*
 * Reduces a text style to one of four PDF faces through two independent flags, bold and italic;
 * weight 599 with italic set gives the italic face.
 */
#include "editor/pdf/creator_document_pdf_font_face.h"

#include "editor/layout/editor_text_style.h"

namespace orvel {

CreatorDocumentPdfFontFace creatorDocumentPdfFontFaceForStyle(const EditorTextStyle &style)
{
    const bool bold = style.fontWeight.value_or(0) >= 600;
    const bool italic = style.italic.value_or(false);
    if (bold)
        return italic ? CreatorDocumentPdfFontFace::boldItalic : CreatorDocumentPdfFontFace::bold;
    return italic ? CreatorDocumentPdfFontFace::italic : CreatorDocumentPdfFontFace::regular;
}

} // namespace orvel
