/*
 * Paints a groove and, over it, the done share as a second rounded rectangle, and hands bars
 * without a range to the base class.
 */
#include "ui/widgets/thin_progress_bar.h"

#include <QPainter>

#include <algorithm>

namespace orvel {
namespace {

// A percentage for QColor::darker: 140 divides the brightness by 1.4.
constexpr int kOutlineDarker = 140;

} // namespace

ThinProgressBar::ThinProgressBar(QWidget *parent) : QProgressBar(parent) { setTextVisible(false); }

void ThinProgressBar::paintEvent(QPaintEvent *event)
{
    // Also keeps the division below from dividing by zero.
    if (minimum() >= maximum()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline inside the widget.
    const QRectF groove = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = groove.height() / 2;
    // Each outline darkens its fill as the application style outlines its bars.
    painter.setPen(QPen(palette().color(QPalette::Window).darker(kOutlineDarker), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(groove, radius, radius);

    // A reset bar has a value below its minimum, which clamps to 0 and leaves just the groove.
    const double share = std::clamp(double(value() - minimum()) / double(maximum() - minimum()), 0.0, 1.0);
    if (share <= 0)
        return;
    const QColor done = palette().color(QPalette::Highlight);
    painter.setPen(QPen(done.darker(kOutlineDarker), 1));
    painter.setBrush(done);
    painter.drawRoundedRect(QRectF(groove.left(), groove.top(), groove.width() * share, groove.height()), radius, radius);
}

} // namespace orvel
