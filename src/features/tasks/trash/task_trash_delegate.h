#pragma once

#include "features/tasks/trash/task_trash_model.h"

#include <QStyledItemDelegate>
#include <functional>

namespace orvel {

// Paints the trash list's items: a root with the task-done icon, its title over its detail and
// the restore button (a progress circle while its restore runs); the centred "Daha fazla yükle"
// button at the end. Items after the first carry the 1 px divider above them.
class TaskTrashDelegate : public QStyledItemDelegate {
public:
    struct Actions {
        std::function<void(qint64 taskId)> restore;
        std::function<void()> loadMore;
    };

    explicit TaskTrashDelegate(Actions actions, QObject *parent = nullptr);

    // The item's button ("Geri döndür" or "Daha fazla yükle") inside `itemRect`.
    static QRect controlRect(const TaskTrashItem &item, int row, const QRect &itemRect, const QFontMetrics &metrics);
    // Turns the progress circles.
    void setBusyPhase(int phase) { _phase = phase; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void _paintRoot(QPainter &painter, const QStyleOptionViewItem &option, const TaskTrashItem &item,
                    const QRect &body, const QRect &button) const;
    void _paintLoadMore(QPainter &painter, const QStyleOptionViewItem &option, const TaskTrashItem &item,
                        const QRect &button) const;

    Actions _actions;
    int _phase = 0;
};

} // namespace orvel
