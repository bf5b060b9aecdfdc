/*
 * Serves a vector of trash items to a Qt view and chooses the smallest change signal when the
 * vector is replaced. Equal lists signal nothing, lists with the same kinds and task ids in the
 * same order signal changed data, and anything else resets the model. The view then reads texts
 * and keys by role from the stored items.
 */
#include "features/tasks/trash/task_trash_model.h"

using namespace Qt::StringLiterals;

namespace orvel {

void TaskTrashModel::setItems(std::vector<TaskTrashItem> items)
{
    if (items == _items)
        return;
    // Same rows, other flags: repaint in place so the view keeps its scroll position and hover.
    const bool sameRows = items.size() == _items.size()
                          && std::equal(items.begin(), items.end(), _items.begin(), [](const auto &a, const auto &b) {
                                 return a.kind == b.kind && a.taskId == b.taskId;
                             });
    if (sameRows) {
        _items = std::move(items);
        // Two empty lists are equal and returned above, so a first and a last row exist here.
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    _items = std::move(items);
    endResetModel();
}

int TaskTrashModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant TaskTrashModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TaskTrashItem &shown = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown.kind == TaskTrashItem::Kind::loadMore ? u"Daha fazla yükle"_s : shown.title;
    case Qt::AccessibleDescriptionRole:
        return shown.detail;
    case keyRole:
        return keyOf(shown);
    default:
        return {};
    }
}

QString TaskTrashModel::keyOf(const TaskTrashItem &item)
{
    return item.kind == TaskTrashItem::Kind::loadMore ? u"task-trash-load-more"_s
                                                      : u"task-trash-root-"_s + QString::number(item.taskId);
}

} // namespace orvel
