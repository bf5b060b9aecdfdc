#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/services/overtime_signal.h"
#include "features/tasks/tree/task_reorder_wiring.h"
#include "features/tasks/tree/task_tree_build.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAbstractItemView;

namespace orvel {

// What the rows of one build show besides the tasks themselves.
struct TaskTreeRowContext {
    std::vector<Category> categories{};
    std::vector<CreatorPlatform> platforms{};
    std::map<qint64, QString> categoryNames{};
    std::map<qint64, QString> platformNames{};
    std::map<qint64, OvertimeSignal> categoryOvertimeSignals{};
    std::map<qint64, qint64> categoryPriorities{};
    std::optional<qint64> inlineSubtaskTaskId{};
    bool groupByCategory = true;
};

// What the rows ask the page to do; every callback runs on the UI thread.
struct TaskTreeActions {
    std::function<void(const Task &)> toggle;             // the checkbox
    std::function<void(const Task &)> open;               // a click on the row
    std::function<void(const Task &)> remove;             // "Görevi çöp kutusuna taşı"
    std::function<void(const Task &)> edit;               // "Görevi düzenle"
    std::function<void(const Task &)> togglePrioritized;  // the flag
    std::function<void(const Task &)> defer;              // "Görevi sona ertele"
    std::function<void(const Task &, QPoint globalPosition)> contextMenu;
    std::function<void(const Task &)> toggleSubtaskInput; // "Alt görev ekle" and the bar's close
    // The inline bar's submit; answers when the child was created, with the failure text if any.
    std::function<void(const Task &, const QString &title, std::function<void(std::optional<QString> failure)> done)>
        submitSubtask;
    std::function<void(const Task &, const QString &assignmentValue)> assignmentChanged;
    std::function<void(const Task &)> toggleTimer;
    // A task row dropped on another, or moved by the arrow keys or the accessible actions.
    std::function<void(const TaskReorderDragData &dragged, const TaskReorderDragData &target)> reorderTask;
    std::function<void(const TaskGroupReorderDragData &dropped, const TaskGroupReorderDragData &target)> reorderGroup;
    std::function<void(const TaskCategorySection &section)> deferCategory;
};

// The body of the tasks page: the tree of one build as a flat list, or, when the body is at
// least 1,080 px wide and its ratio at least 1.35, as sections of two-lane trees. Rows are
// painted by a delegate over a model (tens of thousands of tasks stay smooth); every row and
// control is found by its key ("task-tree-", "task-checkbox-", "task-title-", "task-due-", …
// followed by the task id) through `keyRole` of the model and `controlRect`.
class TaskTreeView : public QWidget {
public:
    // The model role holding a row's key ("task-tree-<id>" or "desktop-task-section-…").
    static constexpr int keyRole = Qt::UserRole + 1;

    // Old builds are freed on `workers`.
    TaskTreeView(TaskTreeActions actions, WorkerPool &workers, QWidget *parent = nullptr);
    ~TaskTreeView() override;

    // Shows a new build; keeps the scroll position where the rows allow.
    void setBuild(std::shared_ptr<const TaskTreeBuild> build, TaskTreeRowContext context);
    // Only the timer button of the old and the new running task repaints.
    void setRunningTaskId(std::optional<qint64> taskId);
    // Brings the highlighted row into view once its build shows it.
    void setHighlightTaskId(std::optional<qint64> taskId);

    bool isTwoColumn() const;
    // The list that shows the rows (its model carries `keyRole`).
    QAbstractItemView *itemView() const;
    // Where a key is drawn in the item view's viewport ("task-checkbox-12", "task-grid-drag-12",
    // "desktop-task-group-reorder-3", …); empty when that control is not shown or not in view.
    QRect controlRect(const QString &key) const;
    // Scrolls the row of the task into view.
    void scrollToTask(qint64 taskId);

private:
    class Impl;
    std::unique_ptr<Impl> _impl{};
};

} // namespace orvel
