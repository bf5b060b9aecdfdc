/*
 * Holds the light and dark themes as fixed colour tables and turns either into a QPalette, beside
 * one style sheet that serves both. The palette carries the theme: palette() writes it in and of()
 * recognises it again from the window colour, so code that draws needs only a palette to find its
 * colours. A ThemedColor made from a plain colour asks inkOf() for its role once, then looks the
 * colour up anew in in() or now(). mixColors() derives the tints, and asText() the shades that
 * read on the light theme.
 */
#include "ui/theme/orvel_theme.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Shares of the accent mixed into the card colour. On the light theme's white card the focus share
// gives (251, 240, 226) and the hover share the fainter (253, 249, 242).
constexpr double kFocusOpacity = 0.16;
constexpr double kHoverOpacity = 0.07;
constexpr double kTextContrast = 4.5;
constexpr double kDarkeningStep = 0.02;

// WCAG 2.1's contrast ratio of two colours.
double contrastRatio(const QColor &a, const QColor &b)
{
    // The channels are gamma-encoded, so each is made linear before it is weighted. The weights
    // add up to 1, which puts black at 0 and white at 1.
    const auto luminance = [](const QColor &color) {
        const auto channel = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter: 1 for equal colours,
    // 1.05 / 0.05 = 21 for black and white.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace

// Mixes the 0..255 channels and ignores the alpha of both colours. The accent at 0.07 on the dark
// card takes red from 29 to 29 + 201 * 0.07, rounded to 43. An opacity outside 0..1 can push a
// channel out of range, which leaves the QColor invalid.
QColor mixColors(const QColor &under, const QColor &over, double opacity)
{
    const auto channel = [&](int a, int b) { return int(std::lround(a + (b - a) * opacity)); };
    return QColor(channel(under.red(), over.red()), channel(under.green(), over.green()),
                  channel(under.blue(), over.blue()));
}

const OrvelTheme &OrvelTheme::light()
{
    // Built at the first call and kept until the program ends, so a pointer to it, such as
    // ApplicationTheme's, can be held.
    static const OrvelTheme theme(false, {.background = QColor(0xF5, 0xF6, 0xF8),
                                          .outline = QColor(0xDC, 0xE0, 0xE5),
                                          .text = QColor(0x20, 0x24, 0x2A),
                                          .mutedText = QColor(0x66, 0x70, 0x7B),
                                          .surface = QColor(0xFF, 0xFF, 0xFF),
                                          .controlOutline = QColor(0x80, 0x88, 0x92)});
    return theme;
}

const OrvelTheme &OrvelTheme::dark()
{
    static const OrvelTheme theme(true, {.background = QColor(0x15, 0x17, 0x1A),
                                         .outline = QColor(0x30, 0x34, 0x3A),
                                         .text = QColor(0xF1, 0xF2, 0xF3),
                                         .mutedText = QColor(0x9A, 0xA1, 0xAA),
                                         .surface = QColor(0x1D, 0x20, 0x24),
                                         .controlOutline = QColor(0x6A, 0x70, 0x78)});
    return theme;
}

const OrvelTheme &OrvelTheme::of(const QPalette &palette)
{
    // Lightness is the middle of the largest and smallest channel: about 0.97 for the light
    // background and 0.09 for the dark one. New background colours have to stay on their own side
    // of 0.5, or the theme is taken for the other.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? dark() : light();
}

QColor OrvelTheme::ink(ThemeInk ink) const
{
    switch (ink) {
    case ThemeInk::background:
        return _colors.background;
    case ThemeInk::outline:
        return _colors.outline;
    case ThemeInk::text:
        return _colors.text;
    case ThemeInk::mutedText:
        return _colors.mutedText;
    case ThemeInk::surface:
        return _colors.surface;
    case ThemeInk::controlOutline:
        return _colors.controlOutline;
    case ThemeInk::accentText:
        return accentText();
    case ThemeInk::error:
        return error();
    }
    // Reached only by a value that is no enumerator; without a default label the compiler can warn
    // of an ink that has no case.
    return _colors.text;
}

std::optional<ThemeInk> OrvelTheme::inkOf(const QColor &color) const
{
    // rgb() leaves the alpha out, so a translucent colour is turned away first; it would otherwise
    // match an ink and come back opaque.
    if (color.alpha() != 255 || color.rgb() == primary().rgb())
        return std::nullopt;
    // The first match wins, so the inks of one theme need distinct values. Only the value counts:
    // plain white given on the light theme is taken for the surface and turns dark with the dark
    // theme.
    for (const ThemeInk candidate : {ThemeInk::background, ThemeInk::outline, ThemeInk::text, ThemeInk::mutedText,
                                     ThemeInk::surface, ThemeInk::controlOutline, ThemeInk::accentText, ThemeInk::error})
        if (ink(candidate).rgb() == color.rgb())
            return candidate;
    return std::nullopt;
}

ThemedColor::ThemedColor(ThemeInk ink) : _color(OrvelTheme::of(QGuiApplication::palette()).ink(ink)), _ink(ink) {}

// The ink is settled here, against the application's palette of this moment. 0xF1F2F3 given under
// the dark theme becomes the text ink and shows as 0x20242A on the light one; given under the
// light theme it matches no ink and stays as it is.
ThemedColor::ThemedColor(const QColor &color)
    : _color(color), _ink(OrvelTheme::of(QGuiApplication::palette()).inkOf(color))
{
}

QColor ThemedColor::in(const QPalette &palette) const { return _ink ? OrvelTheme::of(palette).ink(*_ink) : _color; }

QColor ThemedColor::now() const { return in(QGuiApplication::palette()); }

QColor OrvelTheme::error() const { return _dark ? QColor(0xFF, 0xB4, 0xAB) : QColor(0xBA, 0x1A, 0x1A); }

QColor OrvelTheme::primary() { return QColor(0xE6, 0xA3, 0x4A); }

QColor OrvelTheme::onPrimary() { return QColor(0x21, 0x17, 0x0B); }

QColor OrvelTheme::asText(const QColor &color) const
{
    if (_dark)
        return color;
    if (color.rgb() == primary().rgb())
        return accentText();
    QColor text = color;
    // Each round mixes from the colour given, not from the last result, so the shares of black do
    // not compound. The worse of the two contrasts decides. Pure red starts at about 3.7:1 on the
    // page background and stops at the sixth step, 12 % black, as (224, 0, 0) with about 4.7:1.
    for (double darkened = kDarkeningStep;
         darkened < 1 && std::min(contrastRatio(text, _colors.surface), contrastRatio(text, _colors.background)) < kTextContrast;
         darkened += kDarkeningStep)
        text = mixColors(color, Qt::black, darkened);
    return text;
}

QColor OrvelTheme::accentText() const { return _dark ? primary() : QColor(0x93, 0x5F, 0x14); }

QPalette OrvelTheme::palette() const
{
    const ThemeColors &c = _colors;
    QPalette palette;
    // Active and Inactive get the same colours, so a window does not change its look when it loses
    // activation.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c.mutedText : c.text;
        // of() reads this role to recognise the theme, so it has to be the background unmixed.
        palette.setColor(group, QPalette::Window, c.background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, c.surface);
        palette.setColor(group, QPalette::AlternateBase, mixColors(c.surface, c.background, 0.5));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, c.mutedText);
        palette.setColor(group, QPalette::Button, c.surface);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::ToolTipBase, c.surface);
        palette.setColor(group, QPalette::ToolTipText, c.text);
        // The bevel roles, which the flat look has no use for, carry the tones the style sheet
        // names by role, so that a theme is its palette alone.
        palette.setColor(group, QPalette::Light, mixColors(c.surface, primary(), kHoverOpacity));
        palette.setColor(group, QPalette::Midlight, mixColors(c.surface, primary(), kFocusOpacity));
        palette.setColor(group, QPalette::Mid, c.outline);
        palette.setColor(group, QPalette::Dark, c.controlOutline);
        // The style sheet takes this role for the frame of a hovered field and for scroll bar
        // handles.
        palette.setColor(group, QPalette::Shadow, c.mutedText);
        palette.setColor(group, QPalette::Highlight, disabled ? c.outline : primary());
        palette.setColor(group, QPalette::HighlightedText, disabled ? c.mutedText : onPrimary());
        // Also the frame of focused fields and tool buttons in the style sheet.
        palette.setColor(group, QPalette::Link, accentText());
        palette.setColor(group, QPalette::LinkVisited, mixColors(accentText(), c.text, 0.3));
        palette.setColor(group, QPalette::BrightText, c.surface);
    }
    return palette;
}

// Rule order matters: the focus and pressed rules for buttons weigh the same as the hover rule and
// win by coming later, so a focused button under the pointer keeps the stronger tint.
QString OrvelTheme::styleSheet()
{
    // One sheet for both themes: its colours are the palette's roles (see palette()), and the
    // text colours are the palette's own, the disabled ones included. Compact: small paddings,
    // 8 px corners on fields and buttons, 6 px on menus and tips; a focused field's frame is
    // twice as wide, its padding a pixel less, so its text stays where it was. A drop-down field is drawn by
    // the program's style, so that its arrow sits inside its own frame.
    return uR"(
QToolTip { background-color: palette(base); border: 1px solid palette(mid); border-radius: 6px; padding: 4px 6px; }
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {
    background-color: palette(base); border: 1px solid palette(dark); border-radius: 8px; padding: 4px 8px;
    selection-background-color: palette(highlight); selection-color: palette(highlighted-text);
}
QLineEdit:hover, QAbstractSpinBox:hover { border-color: palette(shadow); }
QComboBox QAbstractItemView { background-color: palette(base); border: 1px solid palette(mid); outline: 0; selection-background-color: palette(highlight); selection-color: palette(highlighted-text); }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus {
    border: 2px solid palette(link); padding: 3px 7px;
}
QPushButton, QToolButton { background-color: palette(base); border: 1px solid palette(mid); border-radius: 8px; padding: 5px 12px; }
QToolButton { padding: 4px 6px; }
QPushButton:hover, QToolButton:hover { background-color: palette(light); }
QPushButton:focus, QToolButton:focus { background-color: palette(midlight); }
QPushButton:pressed, QToolButton:pressed { background-color: palette(midlight); }
QToolButton:focus { border: 2px solid palette(link); padding: 3px 5px; }
QMenu { background-color: palette(base); border: 1px solid palette(mid); border-radius: 6px; padding: 4px; }
QMenu::item { padding: 5px 16px; border-radius: 4px; }
QMenu::item:selected { background-color: palette(light); }
QMenu::separator { height: 1px; background: palette(mid); margin: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: palette(shadow); border-radius: 4px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)"_s;
}

} // namespace orvel
