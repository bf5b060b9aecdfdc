#pragma once

#include "features/tasks/tree/task_tree_list_view.h"

#include <QStyledItemDelegate>

namespace orvel {

// Paints the task tree's rows, sizes them, and turns clicks and tool tip requests on them into
// the part of the row they hit; the row geometry decides all four.
class TaskTreeDelegate : public QStyledItemDelegate {
public:
    explicit TaskTreeDelegate(TaskTreeListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    TaskTreeListView *_view;
    // The part a button went down on: a click is a press and a release on the same part.
    TaskTreeListView::Hit _pressed;
    Qt::MouseButton _pressedButton = Qt::NoButton;
};

} // namespace orvel
