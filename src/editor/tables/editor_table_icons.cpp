#include "editor/tables/editor_table_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

namespace orvel {
namespace {

// Three lines of text with a number before each.
void drawNumberedLines(QPainter &p)
{
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(6);
    p.setFont(font);
    int number = 1;
    for (const double y : {6.0, 12.0, 18.0}) {
        p.drawLine(QPointF(10, y), QPointF(20, y));
        p.drawText(QRectF(1, y - 4, 7, 8), Qt::AlignCenter, QString::number(number++));
    }
}

// Draws `icon` in a 24 x 24 grid.
void drawIcon(QPainter &p, EditorTableIcon icon, const QColor &color)
{
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case EditorTableIcon::table:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(3, 15), QPointF(21, 15));
        p.drawLine(QPointF(10, 10), QPointF(10, 20));
        break;
    case EditorTableIcon::error:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 16.5), 0.6, 0.6);
        break;
    case EditorTableIcon::moreVertical:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        for (const double y : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(12, y), 2, 2);
        break;
    // A row or a column with a plus or a minus beside it.
    case EditorTableIcon::addRow:
    case EditorTableIcon::removeRow:
        p.drawRect(QRectF(3, 4, 18, 10));
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawLine(QPointF(9, 19), QPointF(15, 19));
        if (icon == EditorTableIcon::addRow)
            p.drawLine(QPointF(12, 16), QPointF(12, 22));
        break;
    case EditorTableIcon::addColumn:
    case EditorTableIcon::removeColumn:
        p.drawRect(QRectF(3, 3, 10, 18));
        p.drawLine(QPointF(8, 3), QPointF(8, 21));
        p.drawLine(QPointF(16, 12), QPointF(22, 12));
        if (icon == EditorTableIcon::addColumn)
            p.drawLine(QPointF(19, 9), QPointF(19, 15));
        break;
    case EditorTableIcon::edit: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15);
        pencil.lineTo(16, 4);
        pencil.lineTo(20, 8);
        pencil.lineTo(9, 19);
        pencil.closeSubpath();
        p.drawPath(pencil);
        break;
    }
    case EditorTableIcon::copy:
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(16, 5), QPointF(16, 3), QPointF(4, 3), QPointF(4, 17), QPointF(6, 17)}));
        break;
    case EditorTableIcon::retry:
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 270 * 16);
        p.drawPolyline(QPolygonF({QPointF(15, 3), QPointF(18.5, 5.5), QPointF(15.5, 9)}));
        break;
    case EditorTableIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case EditorTableIcon::boxTicked:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16.5, 9)}));
        break;
    case EditorTableIcon::boxEmpty:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        break;
    case EditorTableIcon::numberedList:
        drawNumberedLines(p);
        break;
    }
}

} // namespace

QIcon editorTableIcon(EditorTableIcon icon, const QColor &color, int size)
{
    // The header asks again on every refresh; drawing the paths each time showed in typing.
    const QString key =
        QStringLiteral("orvel-table-icon:%1:%2:%3").arg(int(icon)).arg(quint64(color.rgba64()), 0, 16).arg(size);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(size * 2, size * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        drawIcon(painter, icon, color);
        painter.end();
        QPixmapCache::insert(key, pixmap);
    }
    return QIcon(pixmap);
}

} // namespace orvel
