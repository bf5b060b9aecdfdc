#pragma once

#include "editor/icons/line_glyph.h"
#include "ui/theme/orvel_theme.h"

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <optional>
#include <utility>

class QAbstractButton;

namespace orvel {

// The line icons of the workspace chrome: the program's own glyphs.
using OrvelIcon = LineGlyph;

// The icon in `color`; its disabled form in the same colour, faded. An ink, or a colour of the
// theme in place (its text, subdued text, accent text, error, surface, lines), is painted in the
// ink of whichever theme is in place, so the icon follows a theme switch at once.
QIcon orvelIcon(OrvelIcon icon, const ThemedColor &color);
// The icon in `color`, `size` logical pixels square, sharp on screens of twice the density; a
// picture, which stays in its colour whatever the theme does.
QPixmap orvelIconPixmap(OrvelIcon icon, const QColor &color, int size);

// A label showing one of the icons, `size` pixels square, in `color`; a colour of the theme in
// place follows the theme as orvelIcon's do.
class OrvelIconLabel : public QLabel {
public:
    OrvelIconLabel(OrvelIcon icon, const ThemedColor &color, int size, QWidget *parent = nullptr);

    // Shows `icon` in `color` from now on, at the same size.
    void setIcon(OrvelIcon icon, const ThemedColor &color);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _draw();

    OrvelIcon _icon;
    ThemedColor _color;
    int _size;
};

// The icon a button shows, drawn and set again only when its glyph or colour changes: screens
// refresh some buttons on every keystroke, and a new icon set on one lays its row out again
// and repaints it, which would cost each keystroke's frame that much.
class OrvelShownIcon {
public:
    void show(QAbstractButton &button, OrvelIcon icon, const QColor &color);

private:
    std::optional<std::pair<OrvelIcon, QRgb>> _shown;
};

// A flat tool button showing one of the icons in the palette's button text colour, redrawn
// when a palette change (a theme switch) changes that colour, at least `minimum` pixels square.
class OrvelIconButton : public QToolButton {
public:
    OrvelIconButton(OrvelIcon icon, const QString &toolTip, QWidget *parent = nullptr, int minimum = 30);

    void setIconKind(OrvelIcon icon);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _paintIcon();

    OrvelIcon _icon;
    OrvelShownIcon _shown;
};

} // namespace orvel
