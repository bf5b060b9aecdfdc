#pragma once

#include "domain/models/archived_task_page.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;

namespace orvel {

class TaskTrashDelegate;
class TaskTrashModel;

// What the trash dialog asks its opener to do with the database.
struct TaskTrashCalls {
    // Reads the roots from `offset` on; `done` hears once, with the page or with nothing when it
    // could not be read.
    std::function<void(qint64 offset, std::function<void(std::optional<ArchivedTaskPage>)> done)> loadPage;
    // Brings the task's tree back; the failure's message, or nothing once it is restored.
    std::function<std::optional<QString>(const Task &task)> restore;
    // Deletes every archived task without a routine; whether it did.
    std::function<bool()> emptyTrash;
};

// The trash: the loaded archived trees, one item per root, extended page by page, shortened by
// restores and cleared by emptying. Its list is never read again from the database while it is
// open. A restore that fails keeps its tree listed with the failure's message under the title.
class TaskTrashDialog : public QDialog {
public:
    static constexpr qint64 kPageSize = 50;

    TaskTrashDialog(QWidget *root, const ArchivedTaskPage &initialPage, TaskTrashCalls calls);
    ~TaskTrashDialog() override;

    QListView *listView() const { return _list; }
    // Where the control of `key` ("task-trash-restore-<id>", "task-trash-load-more") is drawn in
    // the list's viewport; empty when it is not listed.
    QRect controlRect(const QString &key) const;

private:
    void _restore(qint64 rootId);
    void _loadMore();
    void _loadedMore(const std::optional<ArchivedTaskPage> &page);
    void _emptyTrash();
    void _emptyConfirmed();
    void _refresh();
    void _fitList();

    TaskTrashCalls _calls;
    std::vector<Task> _tasks;
    bool _hasMore;
    std::optional<qint64> _nextRootOffset;
    std::optional<qint64> _restoringTaskId;
    bool _isLoadingMore = false;
    bool _isEmptying = false;
    // The message of the last failed restore, by root id.
    std::map<qint64, QString> _restoreFailures;

    TaskTrashModel *_model;
    TaskTrashDelegate *_delegate;
    QListView *_list;
    QLabel *_empty;
    QPushButton *_emptyTrashButton;
    QTimer _busyTurn;
    int _busyPhase = 0;
};

} // namespace orvel
