#include "ui/widgets/orvel_icons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <cmath>
#include <numbers>
#include <utility>

namespace orvel {
namespace {

// Drawn on a 24-unit grid, rendered at twice the logical size for sharp edges.
constexpr int kIconLogicalSize = 18;
constexpr qreal kIconScale = 2;
constexpr qreal kDisabledOpacity = 0.38;

void fillWithPen(QPainter &painter, const QPainterPath &path)
{
    painter.fillPath(path, painter.pen().color());
}

// A calendar sheet with its two rings, for the day and the month views.
void drawCalendarFrame(QPainter &painter)
{
    painter.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2.5, 2.5);
    painter.drawLine(QPointF(4, 10), QPointF(20, 10));
    painter.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
    painter.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
}

// A bin with its lid and handle, open at the top of its body for what the icon puts inside.
void drawBin(QPainter &painter)
{
    painter.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
    painter.drawPolyline(QPolygonF({QPointF(9.5, 6.5), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(14.5, 6.5)}));
    painter.drawPolyline(QPolygonF({QPointF(6.5, 6.5), QPointF(7.5, 20), QPointF(16.5, 20), QPointF(17.5, 6.5)}));
}

// A cloud's outline, for the cloud and the sync states drawn in it.
QPainterPath cloudOutline()
{
    QPainterPath cloud;
    cloud.addEllipse(QPointF(7.5, 14.5), 4, 4);
    cloud.addEllipse(QPointF(12.5, 10.5), 5.5, 5.5);
    cloud.addEllipse(QPointF(17, 14.5), 4, 4);
    cloud.addRect(QRectF(7.5, 14.5, 9.5, 4));
    cloud.setFillRule(Qt::WindingFill);
    return cloud.simplified();
}

QPainterPath gear()
{
    // Eight teeth: the outline alternates between the tips and the roots of the teeth.
    constexpr int kTeeth = 8;
    constexpr qreal kTip = 9.2;
    constexpr qreal kRoot = 6.9;
    QPainterPath path;
    for (int i = 0; i < kTeeth * 4; ++i) {
        const qreal angle = (i - 0.5) * std::numbers::pi / (kTeeth * 2);
        const qreal radius = (i % 4 == 0 || i % 4 == 1) ? kTip : kRoot;
        const QPointF point(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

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
        painter.drawLine(QPointF(14.6, 14.6), QPointF(19.5, 19.5));
        break;
    case OrvelIcon::info:
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        painter.drawPoint(QPointF(12, 7.8));
        break;
    case OrvelIcon::today:
        drawCalendarFrame(painter);
        painter.drawRect(QRectF(13, 13.5, 3, 3));
        break;
    case OrvelIcon::timer:
        painter.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        painter.drawLine(QPointF(9.5, 3), QPointF(14.5, 3));
        painter.drawLine(QPointF(12, 13.5), QPointF(12, 9));
        painter.drawLine(QPointF(18, 7.5), QPointF(19.5, 6));
        break;
    case OrvelIcon::cloudDone:
        painter.drawPath(cloudOutline());
        painter.drawPolyline(QPolygonF({QPointF(9.5, 14), QPointF(11.5, 16), QPointF(15.5, 12)}));
        break;
    case OrvelIcon::cloud:
        painter.drawPath(cloudOutline());
        break;
    case OrvelIcon::cloudOff:
        painter.drawPath(cloudOutline());
        painter.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    case OrvelIcon::cloudUpload:
        painter.drawPath(cloudOutline());
        painter.drawLine(QPointF(12.25, 17), QPointF(12.25, 10.5));
        painter.drawPolyline(QPolygonF({QPointF(9.75, 13), QPointF(12.25, 10.5), QPointF(14.75, 13)}));
        break;
    case OrvelIcon::cloudSync:
        // A turning arrow inside the cloud.
        painter.drawPath(cloudOutline());
        painter.drawArc(QRectF(9.25, 10.5, 6, 6), 120 * 16, 270 * 16);
        painter.drawPolyline(QPolygonF({QPointF(9.6, 10.2), QPointF(10.9, 11.4), QPointF(9.6, 12.8)}));
        break;
    case OrvelIcon::lock: {
        painter.drawRoundedRect(QRectF(5.5, 10.5, 13, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8.5, 10.5);
        shackle.lineTo(8.5, 7.5);
        shackle.arcTo(QRectF(8.5, 4, 7, 7), 180, -180);
        shackle.lineTo(15.5, 10.5);
        painter.drawPath(shackle);
        painter.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        break;
    }
    case OrvelIcon::check:
        painter.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(9.5, 17), QPointF(19, 7.5)}));
        break;
    case OrvelIcon::sparkle: {
        // A large four-pointed star and a small one above it to the right.
        const auto star = [&painter](QPointF centre, qreal radius) {
            QPainterPath path;
            const qreal pinch = radius * 0.18;
            path.moveTo(centre.x(), centre.y() - radius);
            path.quadTo(centre.x() + pinch, centre.y() - pinch, centre.x() + radius, centre.y());
            path.quadTo(centre.x() + pinch, centre.y() + pinch, centre.x(), centre.y() + radius);
            path.quadTo(centre.x() - pinch, centre.y() + pinch, centre.x() - radius, centre.y());
            path.quadTo(centre.x() - pinch, centre.y() - pinch, centre.x(), centre.y() - radius);
            painter.drawPath(path);
        };
        star(QPointF(10, 14), 7.5);
        star(QPointF(18, 5.5), 3);
        break;
    }
    case OrvelIcon::devices:
        painter.drawRoundedRect(QRectF(2.5, 5, 13, 9.5), 1.5, 1.5);
        painter.drawLine(QPointF(9, 14.5), QPointF(9, 18.5));
        painter.drawLine(QPointF(5.5, 18.5), QPointF(12.5, 18.5));
        painter.drawRoundedRect(QRectF(16.5, 8, 5, 11), 1.2, 1.2);
        break;
    case OrvelIcon::stickyNote:
        painter.drawPolygon(QPolygonF({QPointF(5, 4.5), QPointF(19, 4.5), QPointF(19, 14.5), QPointF(14.5, 19.5),
                                       QPointF(5, 19.5)}));
        painter.drawPolyline(QPolygonF({QPointF(14.5, 19.5), QPointF(14.5, 14.5), QPointF(19, 14.5)}));
        painter.drawLine(QPointF(8.5, 9), QPointF(15.5, 9));
        painter.drawLine(QPointF(8.5, 12.5), QPointF(12.5, 12.5));
        break;
    case OrvelIcon::editNote:
        painter.drawLine(QPointF(3.5, 6.5), QPointF(15, 6.5));
        painter.drawLine(QPointF(3.5, 11), QPointF(13, 11));
        painter.drawLine(QPointF(3.5, 15.5), QPointF(9, 15.5));
        painter.drawPolygon(QPolygonF({QPointF(12.5, 20.5), QPointF(13, 17.5), QPointF(19, 11.5), QPointF(21.5, 14),
                                       QPointF(15.5, 20)}));
        break;
    case OrvelIcon::restore:
        // A clock face whose rim turns back to where it started.
        painter.drawArc(QRectF(5.5, 4.5, 15, 15), 160 * 16, -320 * 16);
        painter.drawPolyline(QPolygonF({QPointF(3.2, 7.6), QPointF(6, 10.6), QPointF(8.8, 7.9)}));
        painter.drawPolyline(QPolygonF({QPointF(13, 8.5), QPointF(13, 12), QPointF(15.5, 14)}));
        break;
    case OrvelIcon::handshake:
        // Two forearms meeting in clasped hands.
        painter.drawPolyline(QPolygonF({QPointF(2, 9), QPointF(5.5, 6.5), QPointF(9, 7.5), QPointF(11.5, 6.5),
                                        QPointF(14.5, 6.5), QPointF(18.5, 6.5), QPointF(22, 9)}));
        painter.drawPolyline(QPolygonF({QPointF(11.5, 6.5), QPointF(8, 10), QPointF(9.5, 11.5), QPointF(13, 9),
                                        QPointF(18.5, 14), QPointF(14, 18.5), QPointF(11.5, 16), QPointF(9, 18)}));
        painter.drawLine(QPointF(5.5, 6.5), QPointF(4.5, 14.5));
        painter.drawLine(QPointF(4.5, 14.5), QPointF(9, 18));
        painter.drawLine(QPointF(18.5, 6.5), QPointF(19.5, 13));
        painter.drawLine(QPointF(19.5, 13), QPointF(18.5, 14));
        break;
    case OrvelIcon::share:
        painter.drawPolyline(QPolygonF({QPointF(8.5, 9.5), QPointF(5.5, 9.5), QPointF(5.5, 20.5), QPointF(18.5, 20.5),
                                        QPointF(18.5, 9.5), QPointF(15.5, 9.5)}));
        painter.drawLine(QPointF(12, 3.5), QPointF(12, 14.5));
        painter.drawPolyline(QPolygonF({QPointF(8.5, 7), QPointF(12, 3.5), QPointF(15.5, 7)}));
        break;
    case OrvelIcon::article:
        painter.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 2, 2);
        painter.drawLine(QPointF(8, 9), QPointF(16, 9));
        painter.drawLine(QPointF(8, 12), QPointF(16, 12));
        painter.drawLine(QPointF(8, 15), QPointF(13, 15));
        break;
    case OrvelIcon::warning: {
        QPainterPath triangle;
        triangle.moveTo(12, 3.5);
        triangle.lineTo(21, 19.5);
        triangle.lineTo(3, 19.5);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.drawLine(QPointF(12, 9.5), QPointF(12, 13.8));
        painter.drawPoint(QPointF(12, 16.6));
        break;
    }
    case OrvelIcon::folder: {
        QPainterPath path;
        path.moveTo(3.5, 18.5);
        path.lineTo(3.5, 5.5);
        path.lineTo(9.5, 5.5);
        path.lineTo(11.5, 8);
        path.lineTo(20.5, 8);
        path.lineTo(20.5, 18.5);
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawLine(QPointF(3.5, 11), QPointF(20.5, 11));
        break;
    }
    case OrvelIcon::checkBox:
        painter.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
        painter.drawPolyline(QPolygonF({QPointF(8, 12.2), QPointF(10.8, 15), QPointF(16.2, 9.2)}));
        break;
    case OrvelIcon::flame: {
        QPainterPath outer;
        outer.moveTo(12, 21);
        outer.cubicTo(7.5, 21, 5, 17.8, 5, 14.2);
        outer.cubicTo(5, 9.8, 9.5, 7.5, 10.5, 3);
        outer.cubicTo(13.5, 5.5, 14.5, 8.5, 14, 11);
        outer.cubicTo(15.5, 10.5, 16.5, 9.2, 16.8, 8);
        outer.cubicTo(18.3, 9.8, 19, 12, 19, 14.2);
        outer.cubicTo(19, 17.8, 16.5, 21, 12, 21);
        painter.drawPath(outer);
        QPainterPath inner;
        inner.moveTo(12, 21);
        inner.cubicTo(10, 21, 9, 19.6, 9, 18);
        inner.cubicTo(9, 16, 11, 15, 12, 13);
        inner.cubicTo(13, 15, 15, 16, 15, 18);
        inner.cubicTo(15, 19.6, 14, 21, 12, 21);
        painter.drawPath(inner);
        break;
    }
    case OrvelIcon::lightBulb: {
        QPainterPath bulb;
        bulb.moveTo(9, 16.5);
        bulb.cubicTo(9, 14, 5.5, 12.5, 5.5, 9.5);
        bulb.cubicTo(5.5, 5.9, 8.4, 3, 12, 3);
        bulb.cubicTo(15.6, 3, 18.5, 5.9, 18.5, 9.5);
        bulb.cubicTo(18.5, 12.5, 15, 14, 15, 16.5);
        bulb.closeSubpath();
        painter.drawPath(bulb);
        painter.drawLine(QPointF(9.5, 19), QPointF(14.5, 19));
        painter.drawLine(QPointF(10.5, 21.5), QPointF(13.5, 21.5));
        break;
    }
    case OrvelIcon::globe:
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        painter.drawEllipse(QPointF(12, 12), 3.8, 8.5);
        painter.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        break;
    case OrvelIcon::insights: {
        // A rising line through four readings and a spark above it.
        const QPolygonF readings({QPointF(3.5, 18), QPointF(9, 12.5), QPointF(13.5, 16), QPointF(20.5, 8.5)});
        painter.drawPolyline(readings);
        for (const QPointF &reading : readings)
            painter.drawEllipse(reading, 1.2, 1.2);
        painter.drawLine(QPointF(15, 3), QPointF(15, 7));
        painter.drawLine(QPointF(13, 5), QPointF(17, 5));
        break;
    }
    case OrvelIcon::dragIndicator: {
        const QBrush stroke = painter.pen().brush();
        painter.setPen(Qt::NoPen);
        painter.setBrush(stroke);
        for (const qreal x : {9.0, 15.0})
            for (const qreal y : {6.0, 12.0, 18.0})
                painter.drawEllipse(QPointF(x, y), 1.7, 1.7);
        break;
    }
    case OrvelIcon::flag:
    case OrvelIcon::flagFilled: {
        const QPolygonF banner({QPointF(6, 4.5), QPointF(18.5, 4.5), QPointF(15.5, 8.5), QPointF(18.5, 12.5),
                                QPointF(6, 12.5)});
        if (icon == OrvelIcon::flagFilled)
            painter.setBrush(painter.pen().brush());
        painter.drawPolygon(banner);
        painter.drawLine(QPointF(6, 4.5), QPointF(6, 20.5));
        break;
    }
    case OrvelIcon::indentArrow:
        painter.drawPolyline(QPolygonF({QPointF(6, 4.5), QPointF(6, 14), QPointF(18.5, 14)}));
        painter.drawPolyline(QPolygonF({QPointF(15, 10.5), QPointF(18.5, 14), QPointF(15, 17.5)}));
        break;
    case OrvelIcon::deferToEnd:
        // An arrow running to the end stop of a line: to the back of the list, not a download.
        painter.drawLine(QPointF(19.5, 5), QPointF(19.5, 19));
        painter.drawLine(QPointF(4, 12), QPointF(16, 12));
        painter.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(16, 12), QPointF(12, 16)}));
        break;
    case OrvelIcon::play:
        painter.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(19, 12), QPointF(8, 19)}));
        break;
    case OrvelIcon::deleteBin:
        drawBin(painter);
        painter.drawLine(QPointF(10.5, 10), QPointF(10.5, 16.5));
        painter.drawLine(QPointF(13.5, 10), QPointF(13.5, 16.5));
        break;
    case OrvelIcon::expandMore:
        painter.drawPolyline(QPolygonF({QPointF(7, 9.5), QPointF(12, 14.5), QPointF(17, 9.5)}));
        break;
    case OrvelIcon::assignment:
        painter.drawRoundedRect(QRectF(5, 4.5, 14, 16.5), 2, 2);
        painter.drawRoundedRect(QRectF(9, 3, 6, 3.5), 1, 1);
        painter.drawLine(QPointF(8.5, 11), QPointF(15.5, 11));
        painter.drawLine(QPointF(8.5, 14.5), QPointF(13, 14.5));
        break;
    case OrvelIcon::arrowUp:
        painter.drawLine(QPointF(12, 19), QPointF(12, 5));
        painter.drawPolyline(QPolygonF({QPointF(6.5, 10.5), QPointF(12, 5), QPointF(17.5, 10.5)}));
        break;
    case OrvelIcon::checklist:
        painter.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(5.5, 9.5), QPointF(9.5, 5.5)}));
        painter.drawPolyline(QPolygonF({QPointF(3.5, 15.5), QPointF(5.5, 17.5), QPointF(9.5, 13.5)}));
        painter.drawLine(QPointF(13, 7.5), QPointF(20.5, 7.5));
        painter.drawLine(QPointF(13, 15.5), QPointF(20.5, 15.5));
        break;
    case OrvelIcon::monthCalendar: {
        drawCalendarFrame(painter);
        QPainterPath days;
        for (const qreal y : {13.5, 17.0})
            for (const qreal x : {8.0, 12.0, 16.0})
                days.addEllipse(QPointF(x, y), 1.1, 1.1);
        fillWithPen(painter, days);
        break;
    }
    case OrvelIcon::inventory:
        painter.drawRoundedRect(QRectF(3, 4, 18, 4.5), 1, 1);
        painter.drawRect(QRectF(4.5, 8.5, 15, 11.5));
        painter.drawLine(QPointF(10, 12.5), QPointF(14, 12.5));
        break;
    case OrvelIcon::filmCreation:
        // A clapperboard with a plus on it.
        painter.drawRect(QRectF(3.5, 9.5, 17, 10.5));
        painter.drawPolygon(QPolygonF({QPointF(3.5, 9.5), QPointF(2.8, 6.2), QPointF(19.5, 2.8), QPointF(20.3, 6.2)}));
        painter.drawLine(QPointF(7.8, 5.2), QPointF(9.9, 8.2));
        painter.drawLine(QPointF(12.8, 4.2), QPointF(14.9, 7.2));
        painter.drawLine(QPointF(10, 14.8), QPointF(14, 14.8));
        painter.drawLine(QPointF(12, 12.8), QPointF(12, 16.8));
        break;
    case OrvelIcon::wallet: {
        painter.drawRoundedRect(QRectF(3.5, 6, 17, 13.5), 2.5, 2.5);
        painter.drawPolyline(QPolygonF({QPointF(5.5, 6), QPointF(16, 3.5), QPointF(17, 6)}));
        painter.drawRoundedRect(QRectF(14, 10.5, 6.5, 4.5), 1.5, 1.5);
        QPainterPath clasp;
        clasp.addEllipse(QPointF(16.6, 12.75), 0.9, 0.9);
        fillWithPen(painter, clasp);
        break;
    }
    case OrvelIcon::settings:
        painter.drawPath(gear());
        painter.drawEllipse(QPointF(12, 12), 2.9, 2.9);
        break;
    case OrvelIcon::barChart:
        painter.drawRect(QRectF(4.5, 12, 3.5, 8));
        painter.drawRect(QRectF(10.25, 4.5, 3.5, 15.5));
        painter.drawRect(QRectF(16, 9, 3.5, 11));
        break;
    case OrvelIcon::edit: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(4.8, 15.8);
        pencil.lineTo(15.5, 5.1);
        pencil.cubicTo(16.3, 4.3, 17.5, 4.3, 18.3, 5.1);
        pencil.lineTo(18.9, 5.7);
        pencil.cubicTo(19.7, 6.5, 19.7, 7.7, 18.9, 8.5);
        pencil.lineTo(8.2, 19.2);
        pencil.closeSubpath();
        painter.drawPath(pencil);
        painter.drawLine(QPointF(13.6, 7), QPointF(17, 10.4));
        break;
    }
    case OrvelIcon::stop: {
        QPainterPath square;
        square.addRoundedRect(QRectF(6.5, 6.5, 11, 11), 2, 2);
        fillWithPen(painter, square);
        break;
    }
    case OrvelIcon::centreFocus: {
        // A dot in a frame of four corners.
        painter.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(4, 4), QPointF(9, 4)}));
        painter.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(20, 4), QPointF(20, 9)}));
        painter.drawPolyline(QPolygonF({QPointF(20, 15), QPointF(20, 20), QPointF(15, 20)}));
        painter.drawPolyline(QPolygonF({QPointF(9, 20), QPointF(4, 20), QPointF(4, 15)}));
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 12), 2.6, 2.6);
        fillWithPen(painter, dot);
        break;
    }
    case OrvelIcon::repeat:
        // Two arrows chasing each other round a rectangle.
        painter.drawPolyline(QPolygonF({QPointF(4.5, 12.5), QPointF(4.5, 7.5), QPointF(19, 7.5)}));
        painter.drawPolyline(QPolygonF({QPointF(16, 4.5), QPointF(19, 7.5), QPointF(16, 10.5)}));
        painter.drawPolyline(QPolygonF({QPointF(19.5, 11.5), QPointF(19.5, 16.5), QPointF(5, 16.5)}));
        painter.drawPolyline(QPolygonF({QPointF(8, 13.5), QPointF(5, 16.5), QPointF(8, 19.5)}));
        break;
    case OrvelIcon::label:
        painter.drawPolygon(QPolygonF({QPointF(3.5, 6.5), QPointF(15.5, 6.5), QPointF(20.5, 12), QPointF(15.5, 17.5),
                                       QPointF(3.5, 17.5)}));
        break;
    case OrvelIcon::fastForward:
        painter.drawPolygon(QPolygonF({QPointF(3.5, 6.5), QPointF(11.5, 12), QPointF(3.5, 17.5)}));
        painter.drawPolygon(QPolygonF({QPointF(12, 6.5), QPointF(20, 12), QPointF(12, 17.5)}));
        break;
    case OrvelIcon::copy:
        painter.drawRoundedRect(QRectF(8.5, 7.5, 11, 13), 1.5, 1.5);
        painter.drawPolyline(QPolygonF({QPointF(15.5, 3.5), QPointF(5.5, 3.5), QPointF(4.5, 4.5), QPointF(4.5, 16.5)}));
        break;
    case OrvelIcon::notes:
        painter.drawLine(QPointF(4, 7), QPointF(20, 7));
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        painter.drawLine(QPointF(4, 17), QPointF(14, 17));
        break;
    case OrvelIcon::eventBusy:
        drawCalendarFrame(painter);
        painter.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 17.5));
        painter.drawLine(QPointF(14.5, 12.5), QPointF(9.5, 17.5));
        break;
    case OrvelIcon::deleteSweep:
        // A small bin with three strokes of a broom before it.
        painter.drawLine(QPointF(3, 8), QPointF(10, 8));
        painter.drawLine(QPointF(3, 12.5), QPointF(8.5, 12.5));
        painter.drawLine(QPointF(3, 17), QPointF(7, 17));
        painter.drawLine(QPointF(11.5, 7), QPointF(21, 7));
        painter.drawPolyline(QPolygonF({QPointF(14.5, 7), QPointF(14.5, 4.5), QPointF(18, 4.5), QPointF(18, 7)}));
        painter.drawPolyline(QPolygonF({QPointF(12.5, 7), QPointF(13.3, 19.5), QPointF(19.2, 19.5), QPointF(20, 7)}));
        break;
    case OrvelIcon::taskAlt:
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        painter.drawPolyline(QPolygonF({QPointF(8, 12.2), QPointF(10.8, 15), QPointF(16.2, 9.4)}));
        break;
    case OrvelIcon::restoreFromTrash: {
        // An arrow turning back, so that it never passes for the bin of emptying the trash.
        QPainterPath back;
        back.moveTo(4.5, 9);
        back.lineTo(14, 9);
        back.arcTo(QRectF(9, 9, 10, 10), 90, -180);
        back.lineTo(7, 19);
        painter.drawPath(back);
        painter.drawPolyline(QPolygonF({QPointF(8, 5.5), QPointF(4.5, 9), QPointF(8, 12.5)}));
        break;
    }
    case OrvelIcon::deleteForever:
        drawBin(painter);
        painter.drawLine(QPointF(9.8, 10.5), QPointF(14.2, 16));
        painter.drawLine(QPointF(14.2, 10.5), QPointF(9.8, 16));
        break;
    case OrvelIcon::history:
        // A clock face whose rim is an arrow turning back.
        painter.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
        painter.drawPolyline(QPolygonF({QPointF(2.6, 7.6), QPointF(4.6, 10.6), QPointF(7.6, 8.8)}));
        painter.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12.5), QPointF(15, 14.5)}));
        break;
    case OrvelIcon::calendarCheck:
        drawCalendarFrame(painter);
        painter.drawPolyline(QPolygonF({QPointF(8.5, 15), QPointF(11, 17.5), QPointF(15.5, 13)}));
        break;
    case OrvelIcon::merge:
        // Two lanes that join into one and go on upwards.
        painter.drawLine(QPointF(12, 3.5), QPointF(12, 11));
        painter.drawPolyline(QPolygonF({QPointF(8.5, 7), QPointF(12, 3.5), QPointF(15.5, 7)}));
        painter.drawPolyline(QPolygonF({QPointF(5.5, 20.5), QPointF(5.5, 17), QPointF(12, 11), QPointF(18.5, 17),
                                        QPointF(18.5, 20.5)}));
        break;
    case OrvelIcon::expandLess:
        painter.drawPolyline(QPolygonF({QPointF(7, 14.5), QPointF(12, 9.5), QPointF(17, 14.5)}));
        break;
    case OrvelIcon::sort:
        // Three lines, each shorter than the one above.
        painter.drawLine(QPointF(4, 7), QPointF(20, 7));
        painter.drawLine(QPointF(4, 12), QPointF(15, 12));
        painter.drawLine(QPointF(4, 17), QPointF(10, 17));
        break;
    case OrvelIcon::searchOff:
        painter.drawEllipse(QPointF(10, 10), 5.5, 5.5);
        painter.drawLine(QPointF(14, 14), QPointF(19.5, 19.5));
        painter.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    case OrvelIcon::filterOff:
        // A funnel crossed out.
        painter.drawPolyline(QPolygonF({QPointF(4, 5), QPointF(20, 5), QPointF(14, 12.5), QPointF(14, 19),
                                        QPointF(10, 17), QPointF(10, 12.5), QPointF(4, 5)}));
        painter.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 3.5));
        break;
    case OrvelIcon::newLabel:
        // A tag with a plus beside it.
        painter.drawPolyline(QPolygonF({QPointF(13.5, 17.5), QPointF(3.5, 17.5), QPointF(3.5, 6.5), QPointF(14, 6.5),
                                        QPointF(18, 10.5)}));
        painter.drawLine(QPointF(18.5, 14), QPointF(18.5, 21));
        painter.drawLine(QPointF(15, 17.5), QPointF(22, 17.5));
        break;
    case OrvelIcon::television:
        painter.drawRoundedRect(QRectF(3, 5.5, 18, 12.5), 2, 2);
        painter.drawLine(QPointF(8, 21), QPointF(16, 21));
        painter.drawLine(QPointF(9, 2.5), QPointF(12, 5.5));
        painter.drawLine(QPointF(15, 2.5), QPointF(12, 5.5));
        break;
    case OrvelIcon::tune:
        // Three sliders, each with its knob at another place.
        for (const auto &[y, knob] : {std::pair{6.0, 15.0}, std::pair{12.0, 8.0}, std::pair{18.0, 13.0}}) {
            painter.drawLine(QPointF(3.5, y), QPointF(knob - 2, y));
            painter.drawLine(QPointF(knob + 2, y), QPointF(20.5, y));
            painter.drawEllipse(QPointF(knob, y), 2, 2);
        }
        break;
    case OrvelIcon::restart:
        // An arrow that turns almost all the way round to where it set out.
        painter.drawArc(QRectF(4.5, 5, 15, 15), 110 * 16, 290 * 16);
        painter.drawPolyline(QPolygonF({QPointF(7, 3), QPointF(9.4, 5.4), QPointF(7, 7.8)}));
        break;
    case OrvelIcon::newFolder: {
        QPainterPath path;
        path.moveTo(3.5, 18.5);
        path.lineTo(3.5, 5.5);
        path.lineTo(9.5, 5.5);
        path.lineTo(11.5, 8);
        path.lineTo(20.5, 8);
        path.lineTo(20.5, 18.5);
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawLine(QPointF(12, 10.5), QPointF(12, 16));
        painter.drawLine(QPointF(9.25, 13.25), QPointF(14.75, 13.25));
        break;
    }
    case OrvelIcon::accountTree:
        // A root box with two children hanging from one line.
        painter.drawRect(QRectF(3.5, 4, 6, 5));
        painter.drawRect(QRectF(14.5, 9.5, 6, 4.5));
        painter.drawRect(QRectF(14.5, 16, 6, 4.5));
        painter.drawPolyline(QPolygonF({QPointF(6.5, 9), QPointF(6.5, 18.25), QPointF(14.5, 18.25)}));
        painter.drawLine(QPointF(6.5, 11.75), QPointF(14.5, 11.75));
        break;
    case OrvelIcon::arrowDown:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawPolyline(QPolygonF({QPointF(6.5, 13.5), QPointF(12, 19), QPointF(17.5, 13.5)}));
        break;
    case OrvelIcon::receipt:
        painter.drawPolygon(QPolygonF({QPointF(5.5, 3.5), QPointF(18.5, 3.5), QPointF(18.5, 20.5), QPointF(16, 19),
                                       QPointF(13.5, 20.5), QPointF(10.5, 19), QPointF(8, 20.5), QPointF(5.5, 19)}));
        painter.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        painter.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
        painter.drawLine(QPointF(8.5, 15), QPointF(12.5, 15));
        break;
    case OrvelIcon::payments:
        painter.drawRoundedRect(QRectF(3, 6.5, 18, 11), 1.5, 1.5);
        painter.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        painter.drawLine(QPointF(6, 9.5), QPointF(6, 14.5));
        painter.drawLine(QPointF(18, 9.5), QPointF(18, 14.5));
        break;
    case OrvelIcon::event:
        drawCalendarFrame(painter);
        painter.drawRect(QRectF(13.5, 14, 3.5, 3.5));
        break;
    case OrvelIcon::schedule:
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        painter.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
        break;
    case OrvelIcon::dateRange:
        drawCalendarFrame(painter);
        painter.drawLine(QPointF(7.5, 14), QPointF(16.5, 14));
        painter.drawLine(QPointF(7.5, 17), QPointF(12.5, 17));
        break;
    case OrvelIcon::timeline: {
        // A line that zigzags through two marked moments.
        const QPointF points[] = {QPointF(5, 16), QPointF(10, 9), QPointF(15, 14), QPointF(20, 7)};
        painter.drawPolyline(points, 4);
        QPainterPath dots;
        for (const QPointF &point : {points[1], points[2]})
            dots.addEllipse(point, 2.2, 2.2);
        fillWithPen(painter, dots);
        break;
    }
    case OrvelIcon::remove:
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case OrvelIcon::save:
        // A diskette: the body with its cut corner, the shutter at the top, the label below.
        painter.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(16.5, 4), QPointF(20, 7.5), QPointF(20, 20), QPointF(4, 20)}));
        painter.drawPolyline(QPolygonF({QPointF(8, 4), QPointF(8, 9), QPointF(15, 9), QPointF(15, 4)}));
        painter.drawRect(QRectF(7.5, 13.5, 9, 6.5));
        break;
    case OrvelIcon::shield: {
        // A shield with a pointed foot and a tick across it.
        QPainterPath path;
        path.moveTo(12, 3.5);
        path.lineTo(19.5, 6.5);
        path.lineTo(19.5, 11.5);
        path.cubicTo(19.5, 16, 16.5, 19.2, 12, 21);
        path.cubicTo(7.5, 19.2, 4.5, 16, 4.5, 11.5);
        path.lineTo(4.5, 6.5);
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9.5)}));
        break;
    }
    }
}

QPixmap drawIconPixmap(OrvelIcon icon, const QColor &color, int size)
{
    QPixmap pixmap(QSize(size, size) * kIconScale);
    pixmap.setDevicePixelRatio(kIconScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawIcon(painter, icon);
    return pixmap;
}

// Drawn once per icon, colour and size and then shared: a screen asks for the same few icons
// on every row it builds.
QPixmap iconPixmap(OrvelIcon icon, const QColor &color, int size)
{
    const QString key = QStringLiteral("orvel-icon:%1:%2:%3")
                            .arg(int(icon))
                            .arg(quint64(color.rgba64()), 0, 16)
                            .arg(size);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = drawIconPixmap(icon, color, size);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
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

void OrvelIconButton::setIconKind(OrvelIcon icon)
{
    if (icon == _icon)
        return;
    _icon = icon;
    _paintIcon();
}

void OrvelIconButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _paintIcon();
}

void OrvelIconButton::_paintIcon()
{
    setIcon(orvelIcon(_icon, palette().color(QPalette::ButtonText)));
}

} // namespace orvel
