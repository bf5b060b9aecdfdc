/*
 * Paints a three-quarter arc whose start angle follows an endless animation. The animation runs
 * only between the show and hide events, and each new value asks for a repaint.
 */
#include "features/tasks/task_tag_selector_spinner.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int kTaskTagSpinnerSize = 18;
constexpr double kTaskTagSpinnerStroke = 2.0;
constexpr int kTaskTagSpinnerTurnMilliseconds = 1400;

} // namespace

TaskTagSelectorSpinner::TaskTagSelectorSpinner(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kTaskTagSpinnerSize, kTaskTagSpinnerSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _turn.setStartValue(0.0);
    _turn.setEndValue(360.0);
    _turn.setDuration(kTaskTagSpinnerTurnMilliseconds);
    _turn.setLoopCount(-1);
    connect(&_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void TaskTagSelectorSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), kTaskTagSpinnerStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen is centred on the arc's line, so half its width is kept free on each side or the
    // edge would cut it.
    const double inset = kTaskTagSpinnerStroke / 2;
    // Qt counts angles in sixteenths of a degree, anticlockwise; the arc turns clockwise.
    const int start = int(90 - _turn.currentValue().toDouble()) * 16;
    // A negative span runs clockwise. At a value of 0 the arc starts at the top, at 90 on the
    // right.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), start, -270 * 16);
}

void TaskTagSelectorSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _turn.start();
}

void TaskTagSelectorSpinner::hideEvent(QHideEvent *event)
{
    _turn.stop();
    QWidget::hideEvent(event);
}

} // namespace orvel
