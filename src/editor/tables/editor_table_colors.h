#pragma once

#include <QColor>

class QPalette;

namespace orvel {

// The colour roles the table views paint with. The screens hand in colours of their own theme
// (the A4 pages use a paper theme); by default they are read from a widget's palette.
struct EditorTableColors {
    QColor surface;
    QColor surfaceContainerLow;
    QColor surfaceContainerHighest;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor primary;
    QColor tertiary;
    QColor tertiaryContainer;
    QColor error;
    QColor errorContainer;
    QColor onErrorContainer;

    static EditorTableColors fromPalette(const QPalette &palette);

    bool operator==(const EditorTableColors &other) const = default;
};

// `over` laid on `under` at `amount` (0..1), as one opaque colour.
QColor editorBlendColors(const QColor &under, const QColor &over, double amount);

} // namespace orvel
