#include "editor/icons/line_glyph.h"

#include <QImage>
#include <gtest/gtest.h>

namespace orvel {
namespace {

struct Ink {
    int pixels = 0;
    QRect bounds;
};

Ink inkOf(LineGlyph glyph, int size)
{
    const QImage image = lineGlyphPixmap(glyph, Qt::black, size, 1.8).toImage();
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 96) {
                ++ink.pixels;
                ink.bounds |= QRect(x, y, 1, 1);
            }
    return ink;
}

// Every glyph's commands read whole (a typo in the table throws) and draw a figure of some
// weight that stays off the pixmap's very edge, where the round caps would be cut.
TEST(LineGlyph, EveryGlyphDrawsAVisibleFigureInsideItsSquare)
{
    constexpr int kSize = 24;
    for (int value = 0; value <= int(LineGlyph::moreTools); ++value) {
        const auto glyph = LineGlyph(value);
        SCOPED_TRACE(value);
        Ink ink;
        ASSERT_NO_THROW(ink = inkOf(glyph, kSize));
        EXPECT_GT(ink.pixels, 40);
        const QRect square(0, 0, kSize * 2, kSize * 2);
        EXPECT_TRUE(square.adjusted(1, 1, -1, -1).contains(ink.bounds)) << ink.bounds.x() << "," << ink.bounds.y()
                                                                         << " " << ink.bounds.width() << "x"
                                                                         << ink.bounds.height();
    }
}

// The filled form of a shape inks its inside too, not only its outline.
TEST(LineGlyph, AFilledShapeInksItsInside)
{
    EXPECT_GT(inkOf(LineGlyph::flagFilled, 24).pixels, inkOf(LineGlyph::flag, 24).pixels * 3 / 2);
}

} // namespace
} // namespace orvel
