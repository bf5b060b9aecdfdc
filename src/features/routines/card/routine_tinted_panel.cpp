/*
 * Paints one rounded box from a look given at construction: the fill, then the outline, then the
 * centred pixmap, each left out when the look lacks it.
 */
#include "features/routines/card/routine_tinted_panel.h"

#include <QPainter>

namespace orvel {

RoutineTintedPanel::RoutineTintedPanel(RoutineTintedPanelLook look, QWidget *parent)
    : QFrame(parent), _look(std::move(look))
{
    if (_outline().isValid())
        setContentsMargins(1, 1, 1, 1);
}

// A role is looked up in the palette at each paint and wins over the fixed colour.
QColor RoutineTintedPanel::_outline() const
{
    return _look.outlineRole ? palette().color(*_look.outlineRole) : _look.outline;
}

void RoutineTintedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (_look.fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(_look.fill);
        painter.drawRoundedRect(box, _look.radius, _look.radius);
    }
    if (const QColor outline = _outline(); outline.isValid()) {
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1 px pen straddles its path, so the path lies half a pixel inside the box. The radius
        // shrinks with it: 8 becomes 7.5, and 0 stays 0.
        const double inner = std::max(0.0, _look.radius - 0.5);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
    }
    if (!_look.centre.isNull()) {
        const QSizeF size = _look.centre.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), _look.centre);
    }
}

} // namespace orvel
