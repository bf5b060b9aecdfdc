#pragma once

#include "domain/models/time_entry.h"
#include "features/tasks/detail/task_detail_row_list.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

namespace orvel {

// One row of the time section: an entry with the title of its task.
struct TaskDetailTimeRow {
    TimeEntry entry;
    QString title;

    bool operator==(const TaskDetailTimeRow &other) const = default;
};

// The entries the time section lists, newest first with the running timer's live entry after
// them. Keys: "task-detail-time-entry-" followed by the id, "task-detail-time-entry-live" for
// the live entry (it has no id).
class TaskDetailTimeEntryModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<TaskDetailTimeRow> rows);
    const TaskDetailTimeRow &row(int index) const { return _rows[std::size_t(index)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    static QString keyOf(const TimeEntry &entry);

private:
    std::vector<TaskDetailTimeRow> _rows;
};

// The delete button of a time row inside `row`.
QRect taskDetailTimeEntryDeleteRect(const QRect &row);

// Paints a dense time row: the task's title over the start day, the duration and the delete button.
class TaskDetailTimeEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The list ("task-detail-time-entries") over `model`; the delete buttons are keyed with the row's
// key followed by "-delete" and run `remove` with their entry.
TaskDetailRowList *createTaskDetailTimeEntryList(TaskDetailTimeEntryModel *model,
                                                 std::function<void(const TimeEntry &)> remove,
                                                 QWidget *parent = nullptr);

} // namespace orvel
