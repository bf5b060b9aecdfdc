/*
 * Derives a few fixed text sizes from a widget's own font and builds section titles with one of
 * them.
 */
#include "features/shared/document/text_styles.h"

#include "ui/widgets/measured_label.h"

#include <QLabel>

namespace orvel {
namespace {

// Works on a copy, so base stays untouched; the pixel size replaces a point size set there.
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

QLabel *sectionHeading(const QString &text, const QString &key)
{
    // Created without a parent, so the caller has to place it.
    auto *heading = new MeasuredLabel(text);
    heading->setObjectName(key);
    heading->setFont(mediumTitleFont(heading->font()));
    return heading;
}

} // namespace orvel
