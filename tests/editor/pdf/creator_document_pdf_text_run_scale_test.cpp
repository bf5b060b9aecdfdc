/*
 * Checks how a measured run width becomes the stretch factor of a PDF text run, and how a style's
 * weight and slant choose one of four font faces. Both tests walk a table of cases. In the first,
 * a row expects either a returned factor or an exception, and its outcome says which. The message
 * is compared too, because two of the outcomes share one exception type.
 */
#include "editor/pdf/creator_document_pdf_text_run_scale.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_text_style.h"
#include "editor/pdf/creator_document_pdf_font_face.h"
#include "editor/pdf/pdf_unsupported_content_error.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Mismatch and zeroAdvance both arrive as PdfUnsupportedContentError and differ only in the
// message; invalid arrives as StateError.
enum class Outcome { scaled, mismatch, zeroAdvance, invalid };

// The factor is the width over advance times font size: 2 * 10 is 20, so 15 gives 0.75 and 25
// gives 1.25, both accepted, while 14.99 and 25.01 are refused. Where that product is 0 there is
// nothing to divide by: widths 1 and 1.25 keep the factor 1, and 2 is refused.
TEST(CreatorDocumentPdfTextRunScale, StretchesAtMostAQuarterEitherWay)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        double advance, fontSize, width;
        Outcome outcome;
        // Compared only when the call returns, so the rows that must throw leave it 0.
        double scale;
    } cases[] = {
        {"as measured", 2, 10, 20, Outcome::scaled, 1},
        {"a quarter narrower is drawn", 2, 10, 15, Outcome::scaled, 0.75},
        {"a quarter wider is drawn", 2, 10, 25, Outcome::scaled, 1.25},
        {"more than a quarter narrower", 2, 10, 14.99, Outcome::mismatch, 0},
        {"more than a quarter wider", 2, 10, 25.01, Outcome::mismatch, 0},
        {"nothing measured for visible glyphs", 2, 10, 0, Outcome::mismatch, 0},
        {"glyphs without advance 1 px wide", 0, 10, 1, Outcome::scaled, 1},
        {"glyphs without advance 1.25 px wide", 0, 10, 1.25, Outcome::scaled, 1},
        {"glyphs without advance 2 px wide", 0, 10, 2, Outcome::zeroAdvance, 0},
        {"a font of size 0 counts as no advance", 2, 0, 1, Outcome::scaled, 1},
        {"a negative width", 2, 10, -1, Outcome::invalid, 0},
        {"a negative advance", -2, 10, 20, Outcome::invalid, 0},
        {"an advance that is not a number", nan, 10, 20, Outcome::invalid, 0},
        {"an endless font size", 2, infinity, 20, Outcome::invalid, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const double scale = creatorDocumentPdfTextRunScale(c.advance, c.fontSize, c.width);
            EXPECT_EQ(c.outcome, Outcome::scaled);
            EXPECT_DOUBLE_EQ(scale, c.scale);
        } catch (const PdfUnsupportedContentError &error) {
            EXPECT_NE(c.outcome, Outcome::scaled);
            EXPECT_EQ(error.message(), c.outcome == Outcome::mismatch
                                           ? u"PDF yazı tipi ölçümü, düzenleyici metin geometrisiyle eşleşmiyor."_s
                                           : u"PDF aktarımı ölçülmüş genişliği sıfır olan yazı gliflerini yerleştiremiyor."_s);
            // Without this check an invalid row could pass by throwing the zero-width message
            // expected above.
            EXPECT_NE(c.outcome, Outcome::invalid);
        } catch (const StateError &error) {
            EXPECT_EQ(c.outcome, Outcome::invalid);
            EXPECT_EQ(error.message(), u"A PDF text run has invalid measured glyph advances."_s);
        }
    }
}

// 599 is still regular and 600 already bold. An unset weight or slant counts as regular, so italic
// alone gives italic.
TEST(CreatorDocumentPdfFontFace, BoldFromWeight600AndItalicFromTheStyle)
{
    const struct {
        std::optional<int> weight;
        std::optional<bool> italic;
        CreatorDocumentPdfFontFace face;
    } cases[] = {
        {std::nullopt, std::nullopt, CreatorDocumentPdfFontFace::regular},
        {400, false, CreatorDocumentPdfFontFace::regular},
        {599, std::nullopt, CreatorDocumentPdfFontFace::regular},
        {600, std::nullopt, CreatorDocumentPdfFontFace::bold},
        {900, false, CreatorDocumentPdfFontFace::bold},
        {std::nullopt, true, CreatorDocumentPdfFontFace::italic},
        {700, true, CreatorDocumentPdfFontFace::boldItalic},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.weight.value_or(-1));
        EXPECT_EQ(creatorDocumentPdfFontFaceForStyle({.fontWeight = c.weight, .italic = c.italic}), c.face);
    }
}

} // namespace
} // namespace orvel
