#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace orvel {

// The colours a theme is built from.
struct ThemeColors {
    QColor background;     // windows, pages, header bars
    QColor outline;        // dividers and borders
    QColor text;           // body text and titles
    QColor mutedText;      // secondary text, scroll bar thumbs
    QColor surface;        // cards, dialogs, input fields
    QColor controlOutline; // the frames of fields and check boxes: 3:1 on the pages and the cards
};

// One of the application's two visual themes: a palette for the Fusion style plus a style
// sheet for what a palette cannot say (borders, corner radii, focus and hover tints).
class OrvelTheme {
public:
    static const OrvelTheme &light();
    static const OrvelTheme &dark();
    // The theme `palette` was built from, told apart by the lightness of its window colour
    // (a palette half-way through a theme fade goes with the nearer theme).
    static const OrvelTheme &of(const QPalette &palette);

    // The amber accent of both themes and the text drawn on it.
    static QColor primary();
    static QColor onPrimary();
    // The accent as text and thin marks on this theme's pages and cards: the amber itself on
    // the dark theme, a deeper amber on the light one, where the amber would not read.
    QColor accentText() const;

    bool isDark() const { return _dark; }
    // The error colour of the scheme the accent seeds for this brightness.
    QColor error() const;
    const ThemeColors &colors() const { return _colors; }
    QPalette palette() const;
    QString styleSheet() const;

private:
    OrvelTheme(bool dark, ThemeColors colors) : _dark(dark), _colors(std::move(colors)) {}

    bool _dark;
    ThemeColors _colors;
};

// `over` laid on `under` at `opacity` (0..1), as one opaque colour.
QColor mixColors(const QColor &under, const QColor &over, double opacity);
// Every colour of `to` laid on the same colour of `from` at `opacity`: the way between two themes.
QPalette mixPalettes(const QPalette &from, const QPalette &to, double opacity);

} // namespace orvel
