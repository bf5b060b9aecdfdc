/*
 * Draws the task tree's rows and routes mouse and tool tip events on them, keeping no row data of
 * its own. Each call asks the view's model whether the row is a section header or a line of task
 * cells, and takes the rectangles from the view, so painting and hit testing agree. A press is
 * remembered in `_pressed`, and a release on the same part passes the hit to the view's
 * `activate`.
 */
#include "features/tasks/tree/task_tree_delegate.h"

#include "features/tasks/tree/row/task_row_tool_tips.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace orvel {

TaskTreeDelegate::TaskTreeDelegate(TaskTreeListView *view) : QStyledItemDelegate(view), _view(view) {}

void TaskTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const TaskTreeModel &model = *_view->treeModel();
    if (model.entry(row).header) {
        paintTaskSectionHeader(*painter, _view->headerGeometry(row, option.rect), model.headerFacts(row),
                               _view->measures(), _view->headerPaintState(row), option.palette);
        return;
    }
    // One row can hold several task cells side by side, and each has its own rectangle, facts and
    // paint state.
    for (int cell = 0; cell < model.entry(row).cellCount; ++cell)
        paintTaskRow(*painter, _view->taskGeometry(row, cell, option.rect), model.facts(row, cell), _view->measures(),
                     _view->paintState(row, cell), option.palette);
}

QSize TaskTreeDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The list makes every row as wide as its viewport; only the height is the row's own.
    return QSize(1, _view->treeModel()->rowHeight(index.row()));
}

bool TaskTreeDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const TaskTreeListView::Hit hit = _view->hitTest(index.row(), option.rect, mouse->position().toPoint());
    const bool onSomething = hit.control != TaskRowControl::none || hit.header != TaskSectionHeaderControl::none;
    if (type == QEvent::MouseButtonPress) {
        _pressed = hit;
        _pressedButton = mouse->button();
        // The result tells the view whether the event was consumed: a press on blank space returns
        // false and is left to the view.
        return onSomething;
    }
    if (type == QEvent::MouseButtonDblClick)
        return onSomething;
    // A double click activates once. The first release empties `_pressed`, the second press
    // arrives as `MouseButtonDblClick` and does not refill it, so the second release finds nothing
    // equal to its hit.
    const bool click = onSomething && hit == _pressed && mouse->button() == _pressedButton;
    // Emptied before `activate`, so the press is already forgotten whatever the callback behind it
    // does.
    _pressed = {};
    _pressedButton = Qt::NoButton;
    if (click)
        _view->activate(hit, mouse->button(), mouse->globalPosition().toPoint());
    return onSomething;
}

bool TaskTreeDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TaskTreeListView::Hit hit = _view->hitTest(index.row(), option.rect, event->pos());
    const TaskTreeModel &model = *_view->treeModel();
    QString text;
    QRect area;
    if (model.entry(hit.row).header) {
        text = taskSectionHeaderToolTip(hit.header);
        const TaskSectionHeaderGeometry g = _view->headerGeometry(hit.row, option.rect);
        // The tool tip stays up while the pointer is inside this area, which is given in viewport
        // coordinates like the hit itself.
        area = hit.header == TaskSectionHeaderControl::handle ? g.handle : g.defer;
    } else if (hit.control != TaskRowControl::none) {
        text = taskRowToolTip(hit.control, model.facts(hit.row, hit.cell), _view->paintState(hit.row, hit.cell).timerRunning);
        area = _view->taskGeometry(hit.row, hit.cell, option.rect).rectOf(hit.control);
    }
    // With no text, a tip still open from a neighbouring part is hidden at once.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view->viewport(), area);
    return true;
}

} // namespace orvel
