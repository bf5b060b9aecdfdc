#include "ui/theme/orvel_theme.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString css(const QColor &color)
{
    return color.alpha() == 255 ? color.name()
                                : u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

constexpr double kFocusOpacity = 0.16;
constexpr double kHoverOpacity = 0.07;
constexpr double kOutlineVariantOpacity = 0.72;

} // namespace

QColor mixColors(const QColor &under, const QColor &over, double opacity)
{
    const auto channel = [&](int a, int b) { return int(std::lround(a + (b - a) * opacity)); };
    return QColor(channel(under.red(), over.red()), channel(under.green(), over.green()),
                  channel(under.blue(), over.blue()));
}

QPalette mixPalettes(const QPalette &from, const QPalette &to, double opacity)
{
    QPalette mixed = to;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = QPalette::ColorRole(role);
            if (colorRole == QPalette::NoRole)
                continue;
            mixed.setColor(group, colorRole, mixColors(from.color(group, colorRole), to.color(group, colorRole), opacity));
        }
    return mixed;
}

const OrvelTheme &OrvelTheme::light()
{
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
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? dark() : light();
}

QColor OrvelTheme::error() const { return _dark ? QColor(0xFF, 0xB4, 0xAB) : QColor(0xBA, 0x1A, 0x1A); }

QColor OrvelTheme::primary() { return QColor(0xE6, 0xA3, 0x4A); }

QColor OrvelTheme::onPrimary() { return QColor(0x21, 0x17, 0x0B); }

QColor OrvelTheme::accentText() const { return _dark ? primary() : QColor(0x93, 0x5F, 0x14); }

QPalette OrvelTheme::palette() const
{
    const ThemeColors &c = _colors;
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c.mutedText : c.text;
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
        // The bevel shades the Fusion style draws with.
        palette.setColor(group, QPalette::Light, mixColors(c.surface, c.text, 0.12));
        palette.setColor(group, QPalette::Midlight, mixColors(c.surface, c.outline, 0.5));
        palette.setColor(group, QPalette::Mid, c.outline);
        palette.setColor(group, QPalette::Dark, mixColors(c.outline, c.text, 0.2));
        palette.setColor(group, QPalette::Shadow, mixColors(c.background, QColor(Qt::black), 0.5));
        palette.setColor(group, QPalette::Highlight, disabled ? c.outline : primary());
        palette.setColor(group, QPalette::HighlightedText, disabled ? c.mutedText : onPrimary());
        palette.setColor(group, QPalette::Link, accentText());
        palette.setColor(group, QPalette::LinkVisited, mixColors(accentText(), c.text, 0.3));
        palette.setColor(group, QPalette::BrightText, c.surface);
    }
    return palette;
}

QString OrvelTheme::styleSheet() const
{
    const ThemeColors &c = _colors;
    const QString surface = css(c.surface);
    const QString outline = css(c.outline);
    const QString outlineVariant = css(withOpacity(c.outline, kOutlineVariantOpacity));
    const QString text = css(c.text);
    const QString muted = css(c.mutedText);
    const QString hover = css(mixColors(c.surface, primary(), kHoverOpacity));
    const QString focus = css(mixColors(c.surface, primary(), kFocusOpacity));
    const QString accent = css(primary());
    const QString control = css(c.controlOutline);
    const QString accentLine = css(accentText());
    // Compact: small paddings, 8 px corners on fields and buttons, 6 px on menus and tips. A drop-down
    // field is drawn by the program's style, so that its arrow sits inside its own frame.
    return uR"(
QToolTip { color: %4; background-color: %1; border: 1px solid %2; border-radius: 6px; padding: 4px 6px; }
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {
    color: %4; background-color: %1; border: 1px solid %10; border-radius: 8px; padding: 4px 8px;
    selection-background-color: %8; selection-color: %9;
}
QLineEdit:hover, QAbstractSpinBox:hover { border-color: %5; }
QComboBox QAbstractItemView { color: %4; background-color: %1; border: 1px solid %2; outline: 0; selection-background-color: %8; selection-color: %9; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus { border-color: %11; }
QPushButton, QToolButton { color: %4; background-color: %1; border: 1px solid %2; border-radius: 8px; padding: 5px 12px; }
QToolButton { padding: 4px 6px; }
QPushButton:hover, QToolButton:hover { background-color: %6; }
QPushButton:focus, QToolButton:focus { background-color: %7; }
QPushButton:pressed, QToolButton:pressed { background-color: %7; }
QPushButton:disabled, QToolButton:disabled { color: %5; border-color: %3; }
QMenu { color: %4; background-color: %1; border: 1px solid %2; border-radius: 6px; padding: 4px; }
QMenu::item { padding: 5px 16px; border-radius: 4px; }
QMenu::item:selected { background-color: %6; }
QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: %5; border-radius: 4px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)"_s.arg(surface, outline, outlineVariant, text, muted, hover, focus, accent, css(onPrimary()))
        .arg(control, accentLine);
}

} // namespace orvel
