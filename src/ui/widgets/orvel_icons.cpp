/*
 * Turns line glyphs into icons, pixmaps, labels and buttons. orvelIcon returns either a fixed set
 * of pixmaps or, for a colour that follows the theme, an icon whose engine looks the colour up at
 * each use. Labels and buttons instead redraw on a palette change, each from its own palette.
 */
#include "ui/widgets/orvel_icons.h"

#include "ui/theme/orvel_theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIconEngine>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kIconLogicalSize = 18;
constexpr qreal kIconPenWidth = 1.8;
constexpr qreal kDisabledOpacity = 0.38;

QPixmap iconPixmap(OrvelIcon icon, const QColor &color, int size)
{
    return lineGlyphPixmap(icon, color, size, kIconPenWidth);
}

QIcon drawnIcon(OrvelIcon icon, const QColor &color)
{
    QColor faded = color;
    // Scales the colour's own alpha, so a translucent colour fades too: 0.5 becomes 0.5 * 0.38 =
    // 0.19.
    faded.setAlphaF(float(color.alphaF() * kDisabledOpacity));
    QIcon result;
    result.addPixmap(iconPixmap(icon, color, kIconLogicalSize), QIcon::Normal);
    result.addPixmap(iconPixmap(icon, color, kIconLogicalSize), QIcon::Active);
    result.addPixmap(iconPixmap(icon, faded, kIconLogicalSize), QIcon::Disabled);
    return result;
}

// The icon drawn in its ink of the theme in place whenever it is painted, so that a theme
// switch needs nothing of the widgets showing it but the repaint the switch brings anyway.
class ThemedIconEngine final : public QIconEngine {
public:
    ThemedIconEngine(OrvelIcon icon, ThemedColor color) : _icon(icon), _color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        _drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return _drawn().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return _drawn().actualSize(size, mode, state);
    }
    // The copy carries only glyph and colour; it draws its own pixmaps when first used.
    QIconEngine *clone() const override { return new ThemedIconEngine(_icon, _color); }
    QString key() const override { return u"orvel-themed-icon"_s; }
    // Answers requests for a pixmap at a given scale itself, so that they also get the colour of
    // the theme in place; other requests go to the base class.
    void virtual_hook(int id, void *data) override
    {
        if (id != QIconEngine::ScaledPixmapHook) {
            QIconEngine::virtual_hook(id, data);
            return;
        }
        auto *request = static_cast<QIconEngine::ScaledPixmapArgument *>(data);
        // The size is divided by the scale because QIcon::pixmap multiplies it by the ratio again:
        // 36 by 36 at scale 2 is asked for as 18 by 18 at ratio 2.
        request->pixmap = _drawn().pixmap(request->size / request->scale, request->scale, request->mode, request->state);
    }

private:
    // Every request comes through here, which makes the colour lookup the only cost while the
    // theme stays the same. _drawnColor starts out invalid, so the first valid colour differs from
    // it and draws the icon.
    const QIcon &_drawn()
    {
        const QColor color = _color.now();
        if (color != _drawnColor) {
            _drawnColor = color;
            _drawnIcon = drawnIcon(_icon, color);
        }
        return _drawnIcon;
    }

    OrvelIcon _icon;
    ThemedColor _color;
    QColor _drawnColor;
    QIcon _drawnIcon;
};

} // namespace

QIcon orvelIcon(OrvelIcon icon, const ThemedColor &color)
{
    // QIcon takes ownership of the engine. A colour that does not follow the theme needs no engine
    // and is drawn once.
    return color.follows() ? QIcon(new ThemedIconEngine(icon, color)) : drawnIcon(icon, color.now());
}

QPixmap orvelIconPixmap(OrvelIcon icon, const QColor &color, int size) { return iconPixmap(icon, color, size); }

OrvelIconLabel::OrvelIconLabel(OrvelIcon icon, const ThemedColor &color, int size, QWidget *parent)
    : QLabel(parent), _icon(icon), _color(color), _size(size)
{
    _draw();
}

void OrvelIconLabel::setIcon(OrvelIcon icon, const ThemedColor &color)
{
    _icon = icon;
    _color = color;
    _draw();
}

void OrvelIconLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _draw();
}

// Resolves the colour against the label's own palette, which is why changeEvent calls this again
// after a PaletteChange.
void OrvelIconLabel::_draw() { setPixmap(iconPixmap(_icon, _color.in(palette()), _size)); }

OrvelIconButton::OrvelIconButton(OrvelIcon icon, const QString &toolTip, QWidget *parent, int minimum)
    : QToolButton(parent), _icon(icon)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(minimum, minimum);
    // With the default minimum of 30, an 18 pixel icon leaves 6 pixels on each side.
    setIconSize(QSize(kIconLogicalSize, kIconLogicalSize));
    _paintIcon();
}

// Use one OrvelShownIcon per button: it remembers the last glyph and colour but not which button
// got them, nor an icon set on the button by other means. Before the first call _shown is empty
// and equals no pair, so that call sets the icon.
void OrvelShownIcon::show(QAbstractButton &button, OrvelIcon icon, const QColor &color)
{
    const std::pair<OrvelIcon, QRgb> wanted{icon, color.rgba()};
    if (_shown == wanted)
        return;
    _shown = wanted;
    button.setIcon(orvelIcon(icon, color));
}

void OrvelIconButton::setIconKind(OrvelIcon icon)
{
    _icon = icon;
    _paintIcon();
}

void OrvelIconButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _paintIcon();
}

// The active colour whether or not the button is enabled now: the icon fades itself when the
// button is disabled, and one repainted while disabled must look as one disabled after it was drawn.
void OrvelIconButton::_paintIcon() { _shown.show(*this, _icon, palette().color(QPalette::Active, QPalette::ButtonText)); }

} // namespace orvel
