/*
 * Reports clicks, context menus and tooltips on a list view by row and control key, without
 * selection or scrolling of its own. The handlers resolve the pointer position through one hit
 * test, which asks the `controls` callback for the rectangles of that row, and hand the result to
 * the matching callback. Nothing here watches the model, so fitToRows has to be called after its
 * rows change.
 */
#include "features/tasks/detail/task_detail_row_list.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace orvel {

TaskDetailRowList::TaskDetailRowList(const QString &name, Behaviour behaviour, QWidget *parent)
    : QListView(parent), _behaviour(std::move(behaviour))
{
    setObjectName(name);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // A click on a row leaves the keyboard focus where it was, for example in a text field.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRect TaskDetailRowList::controlRect(const QString &key) const
{
    if (!model() || !_behaviour.controls)
        return {};
    // The rectangles are computed from the current row positions, so a result goes stale once the
    // layout changes.
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QRect rowRect = visualRect(model()->index(row, 0));
        for (const auto &[control, rect] : _behaviour.controls(row, rowRect)) {
            if (control == key)
                return rect;
        }
    }
    return {};
}

void TaskDetailRowList::fitToRows()
{
    int height = 0;
    if (model()) {
        for (int row = 0; row < model()->rowCount(); ++row)
            height += sizeHintForRow(row);
    }
    // Three rows of 52 pixels give 156; with no model or no rows the list keeps a height of one
    // pixel.
    setFixedHeight(std::max(height, 1));
}

// Row -1 means that no row is there, and an empty key with a valid row means the row outside its
// controls.
std::pair<int, QString> TaskDetailRowList::_hit(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {-1, {}};
    if (_behaviour.controls) {
        for (const auto &[control, rect] : _behaviour.controls(index.row(), visualRect(index))) {
            if (rect.contains(position))
                return {index.row(), control};
        }
    }
    return {index.row(), {}};
}

void TaskDetailRowList::mousePressEvent(QMouseEvent *event)
{
    // The rows are not selected or edited; a press only prepares the click.
    event->accept();
}

// A double click ends in a second release, so `clicked` runs for that one too.
void TaskDetailRowList::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

void TaskDetailRowList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, control] = _hit(event->position().toPoint());
    if (row >= 0 && _behaviour.clicked)
        _behaviour.clicked(row, control, event->globalPosition().toPoint());
}

void TaskDetailRowList::contextMenuEvent(QContextMenuEvent *event)
{
    const auto [row, control] = _hit(event->pos());
    if (row >= 0 && _behaviour.contextMenu)
        _behaviour.contextMenu(row, event->globalPos());
}

bool TaskDetailRowList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const auto [row, control] = _hit(help->pos());
        const QString text = row >= 0 && !control.isEmpty() && _behaviour.toolTip ? _behaviour.toolTip(row, control) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        // Handled even when there is no text, so the base class does not look for a tooltip
        // itself.
        return true;
    }
    return QListView::viewportEvent(event);
}

void TaskDetailRowList::wheelEvent(QWheelEvent *event)
{
    // All rows are shown: the page scrolls, not the list.
    event->ignore();
}

} // namespace orvel
