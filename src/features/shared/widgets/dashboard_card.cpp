/*
 * Paints a rounded, outlined card from the widget's own palette, so its colours follow the palette
 * in force.
 */
#include "features/shared/widgets/dashboard_card.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr qreal kCardCornerRadius = 12;

} // namespace

DashboardCard::DashboardCard(QWidget *parent) : QWidget(parent) {}

void DashboardCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    // Half a pixel inward centres the 1 px outline on whole pixels and keeps its outer edge inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardCornerRadius, kCardCornerRadius);
}

} // namespace orvel
