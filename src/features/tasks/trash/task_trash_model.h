#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace orvel {

// One item of the trash list: a root with what stands under its title, or the closing
// "Daha fazla yükle" item.
struct TaskTrashItem {
    enum class Kind { root, loadMore };

    Kind kind = Kind::root;
    qint64 taskId = 0;
    QString title{};
    // Under the title: the descendant count, "Geri döndürülebilir", or why the last restore failed.
    QString detail{};
    bool failed = false;
    // A root whose restore runs, or the load-more item while a page loads.
    bool busy = false;

    bool operator==(const TaskTrashItem &other) const = default;
};

// The items of the trash dialog's list; each row's key ("task-trash-root-" followed by the
// id, or "task-trash-load-more") is under `keyRole`.
class TaskTrashModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setItems(std::vector<TaskTrashItem> items);
    const TaskTrashItem &item(int row) const { return _items[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    static QString keyOf(const TaskTrashItem &item);

private:
    std::vector<TaskTrashItem> _items;
};

} // namespace orvel
