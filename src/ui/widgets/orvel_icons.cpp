#include "ui/widgets/orvel_icons.h"

#include <QAbstractButton>
#include <QEvent>

namespace orvel {
namespace {

constexpr int kIconLogicalSize = 18;
constexpr qreal kIconPenWidth = 1.8;
constexpr qreal kDisabledOpacity = 0.38;

QPixmap iconPixmap(OrvelIcon icon, const QColor &color, int size)
{
    return lineGlyphPixmap(icon, color, size, kIconPenWidth);
}

} // namespace

QIcon orvelIcon(OrvelIcon icon, const QColor &color)
{
    QColor faded = color;
    faded.setAlphaF(float(color.alphaF() * kDisabledOpacity));
    QIcon result;
    result.addPixmap(iconPixmap(icon, color, kIconLogicalSize), QIcon::Normal);
    result.addPixmap(iconPixmap(icon, color, kIconLogicalSize), QIcon::Active);
    result.addPixmap(iconPixmap(icon, faded, kIconLogicalSize), QIcon::Disabled);
    return result;
}

QPixmap orvelIconPixmap(OrvelIcon icon, const QColor &color, int size) { return iconPixmap(icon, color, size); }

OrvelIconButton::OrvelIconButton(OrvelIcon icon, const QString &toolTip, QWidget *parent, int minimum)
    : QToolButton(parent), _icon(icon)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(minimum, minimum);
    setIconSize(QSize(kIconLogicalSize, kIconLogicalSize));
    _paintIcon();
}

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

void OrvelIconButton::_paintIcon() { _shown.show(*this, _icon, palette().color(QPalette::ButtonText)); }

} // namespace orvel
