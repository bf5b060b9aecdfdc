#pragma once

#include "domain/models/task.h"
#include "features/tasks/detail/task_detail_row_list.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

namespace orvel {

// What a subtask row asks the page to do with its subtask.
struct TaskDetailSubtaskActions {
    std::function<void(const Task &)> toggle;
    std::function<void(const Task &)> open;
    std::function<void(const Task &)> togglePrioritized;
    std::function<void(const Task &)> defer;
    // The row's menu button ("Alt görev işlemleri") and a right click, at the pointer.
    std::function<void(const Task &, QPoint globalPosition)> menu;
    std::function<void(const Task &, QPoint globalPosition)> contextMenu;
};

// The direct subtasks in their order; each row's key is "task-detail-subtask-" and the id.
class TaskDetailSubtaskModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setSubtasks(std::vector<Task> subtasks);
    const Task &subtask(int row) const { return _subtasks[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Task> _subtasks;
};

// The controls of one subtask row, from left to right.
struct TaskDetailSubtaskGeometry {
    QRect checkbox;
    QRect text;
    QRect priority;
    QRect defer;
    QRect menu;
    QRect chevron;
};
TaskDetailSubtaskGeometry taskDetailSubtaskGeometry(const QRect &row);

// Paints a subtask: its checkbox, its title (struck through when completed) over "Son tarih: "
// and the planned day, the priority and defer buttons, the menu button and a chevron.
class TaskDetailSubtaskDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The subtask list ("task-detail-subtasks") over `model`, its controls keyed
// "task-detail-subtask-checkbox-", "-priority-", "-defer-" and "-menu-" followed by the id.
TaskDetailRowList *createTaskDetailSubtaskList(TaskDetailSubtaskModel *model, TaskDetailSubtaskActions actions,
                                               QWidget *parent = nullptr);

} // namespace orvel
