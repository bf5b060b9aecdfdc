/*
 * Derives the shared text sizes from a caller's font, changing size and weight and keeping its
 * family and other traits.
 */
#include "features/shared/text_styles.h"

namespace orvel {
namespace {

// The pixel size replaces a point size that the base font may carry.
QFont sized(const QFont &base, int pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont smallBodyFont(const QFont &base) { return sized(base, 12, QFont::Normal); }

QFont smallTitleFont(const QFont &base) { return sized(base, 14, QFont::Medium); }

QFont smallLabelFont(const QFont &base) { return sized(base, 11, QFont::Medium); }

QFont mediumTitleFont(const QFont &base) { return sized(base, 16, QFont::Medium); }

} // namespace orvel
