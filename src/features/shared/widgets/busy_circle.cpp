/*
 * Draws an open ring with a plain painter function that serves both a still pixmap and a turning
 * widget. The widget's timer advances the phase and asks for a repaint; showing starts the timer
 * and hiding stops it.
 */
#include "features/shared/widgets/busy_circle.h"

#include "ui/theme/orvel_theme.h"

#include <QPainter>
#include <QPen>

namespace orvel {
namespace {

constexpr int kBusyTurnMs = 80;
constexpr int kBusyTurnDegrees = 30;
constexpr int kBusyArcDegrees = 270;

} // namespace

void paintBusyCircle(QPainter &painter, const QRectF &box, qreal stroke, const QColor &color, int phase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so half the stroke is taken off each side to keep the ring
    // inside the box.
    const qreal inset = stroke / 2;
    // drawArc counts sixteenths of a degree, counterclockwise when positive: phase 30 gives -480,
    // a clockwise turn.
    painter.drawArc(box.adjusted(inset, inset, -inset, -inset), -phase * 16, kBusyArcDegrees * 16);
    painter.restore();
}

QPixmap busyCirclePixmap(int size, qreal stroke, const QColor &color)
{
    constexpr qreal kScale = 2;
    // A size of 16 allocates 32 x 32 pixels but is still painted in 16 x 16 coordinates.
    QPixmap pixmap(QSize(size, size) * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintBusyCircle(painter, QRectF(0, 0, size, size), stroke, color);
    return pixmap;
}

BusyCircle::BusyCircle(int size, qreal stroke, QWidget *parent) : QWidget(parent), _stroke(stroke)
{
    setFixedSize(size, size);
    _turn.setInterval(kBusyTurnMs);
    QObject::connect(&_turn, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, in about 960 ms.
        _phase = (_phase + kBusyTurnDegrees) % 360;
        update();
    });
}

void BusyCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBusyCircle(painter, QRectF(rect()), _stroke, OrvelTheme::primary(), _phase);
}

void BusyCircle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _turn.start();
}

void BusyCircle::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _turn.stop();
}

} // namespace orvel
