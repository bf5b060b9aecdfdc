/*
 * Derives the table colours from a widget palette. Neutral tones are mixed from the base and text
 * colours by `editorBlendColors()`, so they follow a light or dark palette by themselves, while
 * the tertiary and error tones are fixed pairs chosen by the base's lightness.
 */
#include "editor/tables/editor_table_colors.h"

#include <QPalette>

namespace orvel {

QColor editorBlendColors(const QColor &under, const QColor &over, double amount)
{
    // Interpolates each channel: white under black at 0.2 gives 1 + (0 - 1) * 0.2 = 0.8. Alpha is
    // not read, so the result is opaque.
    return QColor::fromRgbF(under.redF() + (over.redF() - under.redF()) * amount,
                            under.greenF() + (over.greenF() - under.greenF()) * amount,
                            under.blueF() + (over.blueF() - under.blueF()) * amount);
}

EditorTableColors EditorTableColors::fromPalette(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // A lightness of exactly 0.5 counts as light.
    const bool dark = base.lightnessF() < 0.5;
    // Designated initialisers must keep the order in which the struct declares its fields.
    return {.surface = base,
            .surfaceContainerLow = editorBlendColors(base, text, 0.03),
            .surfaceContainerHighest = editorBlendColors(base, text, 0.09),
            .onSurface = text,
            .onSurfaceVariant = editorBlendColors(base, text, 0.7),
            .outline = editorBlendColors(base, text, 0.45),
            .outlineVariant = editorBlendColors(base, text, 0.2),
            .primary = palette.color(QPalette::Highlight),
            .tertiary = dark ? QColor(0xEF, 0xB8, 0xC8) : QColor(0x7D, 0x52, 0x60),
            .tertiaryContainer = dark ? QColor(0x63, 0x3B, 0x48) : QColor(0xFF, 0xD8, 0xE4),
            .error = dark ? QColor(0xF2, 0xB8, 0xB5) : QColor(0xB3, 0x26, 0x1E),
            .errorContainer = dark ? QColor(0x8C, 0x1D, 0x18) : QColor(0xF9, 0xDE, 0xDC),
            .onErrorContainer = dark ? QColor(0xF9, 0xDE, 0xDC) : QColor(0x41, 0x0E, 0x0B)};
}

} // namespace orvel
