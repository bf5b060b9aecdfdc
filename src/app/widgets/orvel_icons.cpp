/*
 * Draws the line icons with QPainter and shows them on flat tool buttons. The path runs from
 * drawIcon, which strokes one shape, through iconPixmap, which prepares the painter and its scale,
 * to orvelIcon, which gathers the pixmaps for each button state. The button keeps only the icon
 * kind and asks for a new QIcon whenever the kind or the palette changes, since the colour is
 * baked into the pixmaps.
 */
#include "app/widgets/orvel_icons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvel {
namespace {

// Drawn on a 24-unit grid, rendered at twice the logical size for sharp edges.
constexpr int kIconLogicalSize = 18;
constexpr qreal kIconScale = 2;
// Multiplies the colour's own alpha: an opaque colour ends at 0.38, a half-transparent one at
// 0.19.
constexpr qreal kDisabledOpacity = 0.38;

// Expects a painter already scaled to the grid, with the wanted pen and no brush; closed shapes
// stay outlines because of that. A new enum value needs a case here, otherwise its icon is blank.
void drawIcon(QPainter &painter, OrvelIcon icon)
{
    switch (icon) {
    case OrvelIcon::add:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case OrvelIcon::back:
        painter.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
        break;
    case OrvelIcon::forward:
        painter.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
        break;
    case OrvelIcon::more: {
        // The colour must be read before the pen is removed, because the dots are filled with it
        // instead of stroked.
        const QBrush stroke = painter.pen().brush();
        painter.setPen(Qt::NoPen);
        painter.setBrush(stroke);
        for (const qreal y : {6.0, 12.0, 18.0})
            painter.drawEllipse(QPointF(12, y), 1.7, 1.7);
        break;
    }
    case OrvelIcon::splitView:
        painter.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2.5, 2.5);
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        break;
    case OrvelIcon::singlePane:
        painter.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2.5, 2.5);
        painter.drawLine(QPointF(3.5, 9), QPointF(20.5, 9));
        break;
    case OrvelIcon::swapPanes:
        painter.drawLine(QPointF(4, 8.5), QPointF(19, 8.5));
        painter.drawPolyline(QPolygonF({QPointF(15.5, 5), QPointF(19, 8.5), QPointF(15.5, 12)}));
        painter.drawLine(QPointF(5, 15.5), QPointF(20, 15.5));
        painter.drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(5, 15.5), QPointF(8.5, 19)}));
        break;
    case OrvelIcon::tab: {
        QPainterPath path;
        path.moveTo(3.5, 19);
        path.lineTo(3.5, 6.5);
        path.lineTo(10.5, 6.5);
        path.lineTo(12, 9.5);
        path.lineTo(20.5, 9.5);
        path.lineTo(20.5, 19);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case OrvelIcon::close:
        painter.drawLine(QPointF(7, 7), QPointF(17, 17));
        painter.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case OrvelIcon::search:
        painter.drawEllipse(QPointF(10.5, 10.5), 5.5, 5.5);
        // The handle starts just outside the ring: on the diagonal the circle ends at about 10.5 +
        // 5.5 * 0.707 = 14.4.
        painter.drawLine(QPointF(14.6, 14.6), QPointF(19.5, 19.5));
        break;
    case OrvelIcon::info:
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // A point takes the pen's width and round cap, so it shows as a round dot.
        painter.drawPoint(QPointF(12, 7.8));
        break;
    }
}

QPixmap iconPixmap(OrvelIcon icon, const QColor &color)
{
    // 18 logical pixels at scale 2 give a 36 by 36 pixmap. The device pixel ratio set next lets
    // the painter go on working in logical pixels.
    QPixmap pixmap(QSize(kIconLogicalSize, kIconLogicalSize) * kIconScale);
    pixmap.setDevicePixelRatio(kIconScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // One grid unit becomes 18 / 24 = 0.75 logical pixels, so the 1.8 pen below is 1.35 logical or
    // 2.7 real pixels wide.
    painter.scale(kIconLogicalSize / 24.0, kIconLogicalSize / 24.0);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawIcon(painter, icon);
    return pixmap;
}

} // namespace

QIcon orvelIcon(OrvelIcon icon, const QColor &color)
{
    QColor faded = color;
    faded.setAlphaF(float(color.alphaF() * kDisabledOpacity));
    QIcon result;
    result.addPixmap(iconPixmap(icon, color), QIcon::Normal);
    result.addPixmap(iconPixmap(icon, color), QIcon::Active);
    // The disabled form is given explicitly; without it Qt would derive one from the normal pixmap
    // through the style.
    result.addPixmap(iconPixmap(icon, faded), QIcon::Disabled);
    return result;
}

OrvelIconButton::OrvelIconButton(OrvelIcon icon, const QString &toolTip, QWidget *parent, int minimum)
    : QToolButton(parent), _icon(icon)
{
    setToolTip(toolTip);
    // The button has no text, so the tooltip also serves as its name for screen readers.
    setAccessibleName(toolTip);
    setAutoRaise(true);
    // Reachable with the Tab key, while a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(minimum, minimum);
    setIconSize(QSize(kIconLogicalSize, kIconLogicalSize));
    _paintIcon();
}

void OrvelIconButton::setIconKind(OrvelIcon icon)
{
    // The pixmaps for this kind are already set, so nothing is rendered again.
    if (icon == _icon)
        return;
    _icon = icon;
    _paintIcon();
}

void OrvelIconButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // Setting an icon does not change the palette, so repainting here does not call this handler
    // again.
    if (event->type() == QEvent::PaletteChange)
        _paintIcon();
}

void OrvelIconButton::_paintIcon()
{
    setIcon(orvelIcon(_icon, palette().color(QPalette::ButtonText)));
}

} // namespace orvel
