#include "editor/cells/editor_cell_selection_handle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace orvel {

EditorCellSelectionHandle::EditorCellSelectionHandle(bool isStart, QWidget *parent)
    : QWidget(parent), _isStart(isStart)
{
    setFixedSize(kSize, kSize);
    setAccessibleName(isStart ? u"Seçim başlangıcı"_s : u"Seçim sonu"_s);
    setCursor(Qt::SizeHorCursor);
}

QPointF EditorCellSelectionHandle::_anchorInBox() const { return _isStart ? QPointF(kSize, 0) : QPointF(0, 0); }

void EditorCellSelectionHandle::place(const QRectF &rect)
{
    // The anchor point of the box sits at the bottom-left corner of the caret line.
    move(QPointF(rect.left() - _anchorInBox().x(), rect.bottom() - _anchorInBox().y()).toPoint());
}

void EditorCellSelectionHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A drop whose point touches the anchor corner: the left handle leans left, the right one right.
    const double r = kSize / 2.0;
    QPainterPath drop;
    drop.addEllipse(QPointF(r, r), r - 1, r - 1);
    QPainterPath corner;
    corner.addRect(_isStart ? QRectF(r, 0, r, r) : QRectF(0, 0, r, r));
    painter.fillPath(drop.united(corner), palette().color(QPalette::Highlight));
}

void EditorCellSelectionHandle::mousePressEvent(QMouseEvent *event)
{
    _grab = event->globalPosition() - mapToGlobal(_anchorInBox());
    event->accept();
}

void EditorCellSelectionHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (_onDrag)
        _onDrag(event->globalPosition() - _grab.value_or(QPointF()));
}

void EditorCellSelectionHandle::mouseReleaseEvent(QMouseEvent *) { _grab.reset(); }

} // namespace orvel
