/*
 * Draws a 270 degree arc as a busy sign, either once into a pixmap or as a widget whose timer
 * turns it. The timer runs only between the show and hide events, and the phase survives a pause.
 */
#include "features/shared/busy_circle.h"

#include "ui/theme/orvel_theme.h"

#include <QPainter>
#include <QPen>

namespace orvel {
namespace {

constexpr int kTaskBusyTurnMs = 80;
constexpr int kTaskBusyTurnDegrees = 30;
constexpr int kTaskBusyArcDegrees = 270;

} // namespace

void paintTaskBusyCircle(QPainter &painter, const QRectF &box, qreal stroke, const QColor &color, int phase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so half the stroke is kept inside the box to avoid clipping.
    const qreal inset = stroke / 2;
    // Qt counts arcs in sixteenths of a degree, counter-clockwise: phase 30 starts at -480, which
    // turns the arc clockwise.
    painter.drawArc(box.adjusted(inset, inset, -inset, -inset), -phase * 16, kTaskBusyArcDegrees * 16);
    painter.restore();
}

QPixmap taskBusyCirclePixmap(int size, qreal stroke, const QColor &color)
{
    constexpr qreal kScale = 2;
    QPixmap pixmap(QSize(size, size) * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintTaskBusyCircle(painter, QRectF(0, 0, size, size), stroke, color);
    return pixmap;
}

TaskBusyCircle::TaskBusyCircle(int size, qreal stroke, QWidget *parent) : QWidget(parent), _stroke(stroke)
{
    setFixedSize(size, size);
    _turn.setInterval(kTaskBusyTurnMs);
    QObject::connect(&_turn, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn in 960 ms.
        _phase = (_phase + kTaskBusyTurnDegrees) % 360;
        update();
    });
}

void TaskBusyCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTaskBusyCircle(painter, QRectF(rect()), _stroke, OrvelTheme::primary(), _phase);
}

void TaskBusyCircle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _turn.start();
}

void TaskBusyCircle::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _turn.stop();
}

} // namespace orvel
