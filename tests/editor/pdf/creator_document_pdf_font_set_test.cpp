// The font set answers the common characters from a table it reads from the faces when it is
// made, so the glyph check can run on any thread; its answers must stay the faces' own.
#include "editor/pdf/creator_document_pdf_font_set.h"

#include "editor/layout/editor_document_fonts.h"

#include <QRawFont>
#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(CreatorDocumentPdfFontSet, AnswersEachCharacterAsItsFaceDoes)
{
    ensureEditorDocumentFontsLoaded();
    const EditorDocumentFontAssets &assets = loadEditorDocumentFontAssets();
    const CreatorDocumentPdfFontSet fonts(assets);
    using Face = CreatorDocumentPdfFontFace;
    const std::pair<Face, const QByteArray *> faces[] = {{Face::regular, &assets.regular()},
                                                         {Face::bold, &assets.bold()},
                                                         {Face::italic, &assets.italic()},
                                                         {Face::boldItalic, &assets.boldItalic()}};
    // Both tabled ranges and their edges, and characters past them that only the face can answer.
    QList<char32_t> codePoints;
    for (char32_t codePoint = 0; codePoint < 0x300; ++codePoint)
        codePoints.append(codePoint);
    for (char32_t codePoint = 0x1FF0; codePoint < 0x2080; ++codePoint)
        codePoints.append(codePoint);
    codePoints += {0x20AC, 0x2705, 0x4E2D, 0x1D11E, 0x1F600};
    for (const auto &[face, file] : faces) {
        SCOPED_TRACE(static_cast<int>(face));
        const QRawFont raw(*file, 14, QFont::PreferNoHinting);
        ASSERT_TRUE(raw.isValid());
        int drawn = 0;
        for (const char32_t codePoint : codePoints) {
            const bool expected = raw.supportsCharacter(static_cast<uint>(codePoint));
            drawn += expected;
            EXPECT_EQ(fonts.supports(face, codePoint), expected) << "U+" << std::hex << quint32(codePoint);
        }
        // Characters the face has and lacks in both ranges, so a table read from the wrong
        // place would answer some of them wrongly.
        EXPECT_GT(drawn, 400);
        EXPECT_LT(drawn, codePoints.size() - 40);
    }
}

} // namespace
} // namespace orvel
