/*
 * Draws a three-quarter arc whose start angle comes from a looping animation. Each animation step
 * asks for a repaint, and showing or hiding the widget starts or stops the animation.
 */
#include "app/startup/busy_indicator.h"

#include <QPainter>
#include <QPen>

namespace orvel {
namespace {

constexpr int kTurnMilliseconds = 1400;
constexpr double kStrokeWidth = 4.0;

} // namespace

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    _turn.setStartValue(0.0);
    _turn.setEndValue(360.0);
    _turn.setDuration(kTurnMilliseconds);
    _turn.setLoopCount(-1);
    connect(&_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), kStrokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Half the stroke lies outside the arc's path: 2 px plus 1 spare keeps the 4 px line inside
    // the widget.
    const double inset = kStrokeWidth / 2 + 1;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles in sixteenths of a degree, anticlockwise; the arc turns clockwise.
    const int start = int(90 - _turn.currentValue().toDouble()) * 16;
    // A negative span runs clockwise; at a turn of 90 the arc starts at three o'clock.
    painter.drawArc(ring, start, -270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _turn.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    // Without this the endless loop would go on ticking for a hidden widget.
    _turn.stop();
    QWidget::hideEvent(event);
}

} // namespace orvel
