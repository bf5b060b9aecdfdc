#pragma once

#include "editor/pdf/creator_document_pdf_font_face.h"

#include <QFont>
#include <QRawFont>
#include <array>

namespace orvel {

class EditorDocumentFontAssets;

// The four faces one PDF embeds: each face's own file for its character map, and the font that
// draws with it. The drawing fonts are the document family the editor lays out with, without
// fallback to other fonts, so every glyph in the file comes from the face that was checked.
// Needs the family registered (ensureEditorDocumentFontsLoaded); usable on any thread.
class CreatorDocumentPdfFontSet {
public:
    // StateError when a face cannot be read, or when the family draws a face with another file
    // than the one given.
    explicit CreatorDocumentPdfFontSet(const EditorDocumentFontAssets &assets);

    // Whether the face's character map has a glyph for `codePoint`.
    bool supports(CreatorDocumentPdfFontFace face, char32_t codePoint) const;
    // The face at `pixelSize` logical pixels.
    QFont font(CreatorDocumentPdfFontFace face, double pixelSize) const;

private:
    std::array<QRawFont, 4> _faces;
};

} // namespace orvel
