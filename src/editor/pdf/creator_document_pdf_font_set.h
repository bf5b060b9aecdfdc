#pragma once

#include "editor/pdf/creator_document_pdf_font_face.h"

#include <QFont>
#include <QRawFont>
#include <array>
#include <bitset>
#include <optional>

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

    // Whether the face's character map has a glyph for `codePoint`. Any thread may ask: Latin
    // letters and punctuation are answered from a table read from the faces when the set was
    // made, any other character by its face, one thread at a time.
    bool supports(CreatorDocumentPdfFontFace face, char32_t codePoint) const;
    // The face at `pixelSize` logical pixels.
    QFont font(CreatorDocumentPdfFontFace face, double pixelSize) const;

private:
    // Basic Latin to Latin Extended-B (every letter of Turkish), then General Punctuation
    // (dashes, quotation marks, the ellipsis).
    static constexpr char32_t kLatinEnd = 0x250;
    static constexpr char32_t kPunctuationStart = 0x2000;
    static constexpr char32_t kPunctuationEnd = 0x2070;
    static constexpr std::size_t kTabled = kLatinEnd + (kPunctuationEnd - kPunctuationStart);

    // Where the table keeps `codePoint`'s answer; none outside the two ranges.
    static constexpr std::optional<std::size_t> _tableSlot(char32_t codePoint)
    {
        if (codePoint < kLatinEnd)
            return codePoint;
        if (codePoint >= kPunctuationStart && codePoint < kPunctuationEnd)
            return kLatinEnd + (codePoint - kPunctuationStart);
        return std::nullopt;
    }

    std::array<QRawFont, 4> _faces;
    std::array<std::bitset<kTabled>, 4> _tabled;
};

} // namespace orvel
