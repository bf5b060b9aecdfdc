#include "editor/pdf/creator_document_pdf_font_set.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_document_fonts.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr CreatorDocumentPdfFontFace kPdfFontFaces[] = {CreatorDocumentPdfFontFace::regular,
                                                        CreatorDocumentPdfFontFace::bold,
                                                        CreatorDocumentPdfFontFace::italic,
                                                        CreatorDocumentPdfFontFace::boldItalic};

std::size_t pdfFaceSlot(CreatorDocumentPdfFontFace face) { return static_cast<std::size_t>(face); }

// A raw font's character map is not read on several threads at once. The characters past the
// table are rare, so one lock for every set is enough.
std::mutex &pdfFaceReadMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

CreatorDocumentPdfFontSet::CreatorDocumentPdfFontSet(const EditorDocumentFontAssets &assets)
{
    const QByteArray *files[] = {&assets.regular(), &assets.bold(), &assets.italic(), &assets.boldItalic()};
    for (const CreatorDocumentPdfFontFace face : kPdfFontFaces) {
        QRawFont raw(*files[pdfFaceSlot(face)], 14, QFont::PreferNoHinting);
        if (!raw.isValid())
            throw StateError(u"A document font face could not be read for the PDF."_s);
        // The header table carries the file's checksum and dates: equal tables, same file.
        if (QRawFont::fromFont(font(face, 14)).fontTable("head") != raw.fontTable("head"))
            throw StateError(u"The document font does not draw with its own face in the PDF."_s);
        for (char32_t codePoint = 0; codePoint < kPunctuationEnd; ++codePoint)
            if (const std::optional<std::size_t> slot = _tableSlot(codePoint))
                _tabled[pdfFaceSlot(face)][*slot] = raw.supportsCharacter(static_cast<uint>(codePoint));
        _faces[pdfFaceSlot(face)] = std::move(raw);
    }
}

bool CreatorDocumentPdfFontSet::supports(CreatorDocumentPdfFontFace face, char32_t codePoint) const
{
    if (const std::optional<std::size_t> slot = _tableSlot(codePoint))
        return _tabled[pdfFaceSlot(face)][*slot];
    const std::lock_guard lock(pdfFaceReadMutex());
    return _faces[pdfFaceSlot(face)].supportsCharacter(static_cast<uint>(codePoint));
}

QFont CreatorDocumentPdfFontSet::font(CreatorDocumentPdfFontFace face, double pixelSize) const
{
    QFont font(editorDocumentFontFamily());
    // At the writer's 96 dpi a point is 4/3 of a pixel; a point size keeps a fractional size
    // that QFont::setPixelSize would round.
    font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(face == CreatorDocumentPdfFontFace::bold || face == CreatorDocumentPdfFontFace::boldItalic
                       ? QFont::Bold
                       : QFont::Normal);
    font.setItalic(face == CreatorDocumentPdfFontFace::italic || face == CreatorDocumentPdfFontFace::boldItalic);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The writer maps each glyph back to one character: a ligature glyph would read back as
    // U+FB01 and its like, so the letters are drawn one glyph each (the run's scale keeps its
    // measured width).
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferNoShaping));
    return font;
}

} // namespace orvel
