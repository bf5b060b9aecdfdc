#include "features/shared/document/creator_editor_toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kToolPixmapSize = 18;
constexpr qreal kToolPixmapScale = 2;
constexpr qreal kToolDisabledOpacity = 0.38;

void drawLetter(QPainter &painter, const QString &letter, bool bold, bool italic)
{
    QFont font = painter.font();
    font.setPixelSize(17);
    font.setBold(bold);
    font.setItalic(italic);
    painter.setFont(font);
    painter.drawText(QRectF(2, 1, 20, 20), Qt::AlignCenter, letter);
}

// An arrow bent back over its line: undo points left, redo right.
void drawTurn(QPainter &painter, bool left)
{
    if (!left) {
        painter.translate(24, 0);
        painter.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(5, 10);
    path.lineTo(15, 10);
    path.cubicTo(21, 10, 21, 19, 15, 19);
    path.lineTo(9, 19);
    painter.drawPath(path);
    painter.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(5, 10), QPointF(9, 14)}));
}

void drawLines(QPainter &painter, qreal indent)
{
    painter.drawLine(QPointF(4, 5), QPointF(20, 5));
    painter.drawLine(QPointF(4 + indent, 10), QPointF(20, 10));
    painter.drawLine(QPointF(4 + indent, 14), QPointF(20, 14));
    painter.drawLine(QPointF(4, 19), QPointF(20, 19));
}

void draw(QPainter &painter, CreatorEditorToolIcon icon)
{
    switch (icon) {
    case CreatorEditorToolIcon::undo:
        drawTurn(painter, true);
        break;
    case CreatorEditorToolIcon::redo:
        drawTurn(painter, false);
        break;
    case CreatorEditorToolIcon::outdent:
        drawLines(painter, 7);
        painter.drawPolyline(QPolygonF({QPointF(8, 9), QPointF(5, 12), QPointF(8, 15)}));
        break;
    case CreatorEditorToolIcon::indent:
        drawLines(painter, 7);
        painter.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(7, 12), QPointF(4, 15)}));
        break;
    case CreatorEditorToolIcon::todo:
        painter.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 2, 2);
        painter.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9)}));
        break;
    case CreatorEditorToolIcon::table:
        painter.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 1.5, 1.5);
        painter.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        painter.drawLine(QPointF(3.5, 14.5), QPointF(20.5, 14.5));
        painter.drawLine(QPointF(12, 4.5), QPointF(12, 19.5));
        break;
    case CreatorEditorToolIcon::newline:
        painter.drawPolyline(QPolygonF({QPointF(19, 5), QPointF(19, 14), QPointF(6, 14)}));
        painter.drawPolyline(QPolygonF({QPointF(10, 10), QPointF(6, 14), QPointF(10, 18)}));
        break;
    case CreatorEditorToolIcon::bold:
        drawLetter(painter, u"B"_s, true, false);
        break;
    case CreatorEditorToolIcon::italic:
        drawLetter(painter, u"I"_s, false, true);
        break;
    case CreatorEditorToolIcon::underline:
        painter.translate(0, -1.5);
        drawLetter(painter, u"U"_s, false, false);
        painter.translate(0, 1.5);
        painter.drawLine(QPointF(6, 21), QPointF(18, 21));
        break;
    case CreatorEditorToolIcon::strikeThrough:
        drawLetter(painter, u"S"_s, false, false);
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case CreatorEditorToolIcon::clearFormat:
        drawLetter(painter, u"T"_s, false, false);
        painter.drawLine(QPointF(5, 4), QPointF(19, 20));
        break;
    case CreatorEditorToolIcon::bulletedList:
        // The bullets only; their lines follow in a thinner pen.
        for (const qreal y : {6.0, 12.0, 18.0})
            painter.drawPoint(QPointF(5, y));
        break;
    case CreatorEditorToolIcon::textFormat:
        painter.translate(0, -2);
        drawLetter(painter, u"A"_s, false, false);
        painter.translate(0, 2);
        painter.drawLine(QPointF(5, 21), QPointF(19, 21));
        break;
    case CreatorEditorToolIcon::alignLeft:
        painter.drawLine(QPointF(4, 5), QPointF(20, 5));
        painter.drawLine(QPointF(4, 10), QPointF(14, 10));
        painter.drawLine(QPointF(4, 14), QPointF(20, 14));
        painter.drawLine(QPointF(4, 19), QPointF(14, 19));
        break;
    case CreatorEditorToolIcon::openInNew:
        painter.drawPolyline(QPolygonF({QPointF(11, 4.5), QPointF(4.5, 4.5), QPointF(4.5, 19.5), QPointF(19.5, 19.5),
                                        QPointF(19.5, 13)}));
        painter.drawLine(QPointF(11, 13), QPointF(19.5, 4.5));
        painter.drawPolyline(QPolygonF({QPointF(14, 4.5), QPointF(19.5, 4.5), QPointF(19.5, 10)}));
        break;
    case CreatorEditorToolIcon::page:
        painter.drawPolyline(QPolygonF({QPointF(14, 3.5), QPointF(6, 3.5), QPointF(6, 20.5), QPointF(18, 20.5),
                                        QPointF(18, 7.5), QPointF(14, 3.5), QPointF(14, 7.5), QPointF(18, 7.5)}));
        break;
    case CreatorEditorToolIcon::stream:
        for (const qreal y : {6.0, 12.0, 18.0})
            painter.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    case CreatorEditorToolIcon::more:
        for (const qreal x : {6.0, 12.0, 18.0})
            painter.drawPoint(QPointF(x, 12));
        break;
    }
}

QPixmap toolPixmap(CreatorEditorToolIcon icon, const QColor &color)
{
    QPixmap pixmap(int(kToolPixmapSize * kToolPixmapScale), int(kToolPixmapSize * kToolPixmapScale));
    pixmap.setDevicePixelRatio(kToolPixmapScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kToolPixmapSize / 24.0, kToolPixmapSize / 24.0);
    const bool dotted = icon == CreatorEditorToolIcon::bulletedList || icon == CreatorEditorToolIcon::more;
    painter.setPen(QPen(color, dotted ? 3.0 : 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter, icon);
    if (dotted) {
        // The list's lines are thin beside its round bullets.
        painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
        if (icon == CreatorEditorToolIcon::bulletedList)
            for (const qreal y : {6.0, 12.0, 18.0})
                painter.drawLine(QPointF(9, y), QPointF(20, y));
    }
    return pixmap;
}

} // namespace

QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon, const QColor &color)
{
    QIcon result;
    result.addPixmap(toolPixmap(icon, color), QIcon::Normal);
    QColor faded = color;
    faded.setAlphaF(color.alphaF() * kToolDisabledOpacity);
    result.addPixmap(toolPixmap(icon, faded), QIcon::Disabled);
    return result;
}

} // namespace orvel
