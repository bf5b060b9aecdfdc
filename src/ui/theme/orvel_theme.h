#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>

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

// What a colour of a theme is for, so that what is drawn in it can take the same ink of another.
enum class ThemeInk { background, outline, text, mutedText, surface, controlOutline, accentText, error };

// One of the application's two visual themes: a palette for the Fusion style, and the style
// sheet of both for what a palette cannot say (borders, corner radii, paddings), which takes its
// colours from the palette: a theme switch changes the palette alone.
class OrvelTheme {
public:
    static const OrvelTheme &light();
    static const OrvelTheme &dark();
    // The theme `palette` was built from, told apart by the lightness of its window colour.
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
    // `color`, a colour with a meaning (the accent, a green for money coming in), as text on this
    // theme's pages and cards: on the light theme the same hue darkened until it reads at 4.5:1
    // on both (the accent becomes the accent text); the dark theme keeps every colour as it is.
    QColor asText(const QColor &color) const;
    const ThemeColors &colors() const { return _colors; }
    QColor ink(ThemeInk ink) const;
    // The ink `color` is in this theme; none for any other colour, and for the amber accent,
    // which both themes share (on the dark theme it is also the accent text).
    std::optional<ThemeInk> inkOf(const QColor &color) const;
    QPalette palette() const;
    static QString styleSheet();

private:
    OrvelTheme(bool dark, ThemeColors colors) : _dark(dark), _colors(std::move(colors)) {}

    bool _dark;
    ThemeColors _colors;
};

// A colour to draw in later: an ink of whichever theme is in place then. Given as a colour, it is
// the ink that colour is in the theme in place now; a colour of no ink stays itself. Made from
// either without a word, so that a call site names an ink or passes the colour it has.
class ThemedColor {
public:
    ThemedColor(ThemeInk ink);
    ThemedColor(const QColor &color);
    ThemedColor(Qt::GlobalColor color) : ThemedColor(QColor(color)) {}
    // The colour in the theme of `palette`.
    QColor in(const QPalette &palette) const;
    // The colour in the application's theme.
    QColor now() const;
    // Whether it is an ink, which another theme draws otherwise.
    bool follows() const { return _ink.has_value(); }

private:
    QColor _color;
    std::optional<ThemeInk> _ink;
};

// `over` laid on `under` at `opacity` (0..1), as one opaque colour.
QColor mixColors(const QColor &under, const QColor &over, double opacity);

} // namespace orvel
