#pragma once

#include "domain/models/category.h"
#include "domain/models/task.h"
#include "domain/models/time_entry.h"
#include "features/tasks/detail/task_detail_subtask_list.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace orvel {

class OrvelIconButton;
class ProviderContainer;
class BusyCircle;
class TaskDetailOvertimeWarning;
class TaskDetailTimeCard;

// What the controls of the task detail page ask for.
struct TaskDetailPageActions {
    // The title bar, on the page's task as last loaded.
    std::function<void()> copyCurrent;
    std::function<void()> editCurrent;
    std::function<void(QPoint globalPosition)> menuCurrent;
    // The header row.
    std::function<void()> toggle;
    std::function<void()> togglePrioritized;
    std::function<void()> edit;
    std::function<void()> toggleTimer;
    std::function<void(QPoint globalPosition)> headerMenu;
    // The category section and the subtasks.
    std::function<void(std::optional<qint64> categoryId)> setCategory;
    std::function<void(bool byDate)> sortByDate;
    std::function<void()> addSubtask;
    TaskDetailSubtaskActions subtasks;
    // The time section.
    std::function<void(const TimeEntry &)> deleteTimeEntry;
    std::function<void()> loadMoreEntries;
};

// The widgets of the task detail page: the title bar "Görev ayrıntıları" above a body that is
// a progress circle while the task loads, a centred message when it cannot be shown, or the
// scrolling sections (header, overtime warning, category, subtasks, time). They are built once
// and updated in place, so the subtask input keeps its text, caret and focus across updates.
class TaskDetailPageView {
public:
    struct Content {
        Task task;
        std::vector<Category> categories{};
        // The direct subtasks, in their order.
        std::vector<Task> subtasks{};
        int overtimeScore = 0;
        bool timerRunsHere = false;
        bool sortSubtasksByDate = false;
        bool isAddingSubtask = false;
    };

    TaskDetailPageView(QWidget &page, const ProviderContainer &container, TaskDetailPageActions actions);

    void setMenuEnabled(bool enabled);
    void showLoading();
    void showMessage(const QString &message);
    void showTask(const Content &content);

    TaskDetailOvertimeWarning *overtime() const { return _overtime; }
    TaskDetailTimeCard *timeCard() const { return _timeCard; }
    QString subtaskText() const;
    void clearSubtaskText();
    // After the current event, so it lands once the page is shown.
    void focusSubtaskInput();

private:
    QWidget *_buildAppBar();
    QWidget *_buildHeader();
    QWidget *_buildCategory();
    QWidget *_buildSubtasks();
    void _showCategory(const Content &content);

    QWidget &_page;
    TaskDetailPageActions _actions;
    OrvelIconButton *_menu = nullptr;
    QStackedWidget *_body = nullptr;
    QLabel *_message = nullptr;
    QCheckBox *_checkbox = nullptr;
    QLabel *_title = nullptr;
    QLabel *_due = nullptr;
    OrvelIconButton *_priority = nullptr;
    QPushButton *_timer = nullptr;
    TaskDetailOvertimeWarning *_overtime = nullptr;
    QComboBox *_category = nullptr;
    QLabel *_categoryCaption = nullptr;
    QLineEdit *_parentCategory = nullptr;
    QPushButton *_sortByDate = nullptr;
    QLineEdit *_subtaskInput = nullptr;
    OrvelIconButton *_addSubtask = nullptr;
    BusyCircle *_addingSubtask = nullptr;
    TaskDetailSubtaskModel *_subtaskModel = nullptr;
    TaskDetailRowList *_subtaskList = nullptr;
    QLabel *_noSubtasks = nullptr;
    TaskDetailTimeCard *_timeCard = nullptr;
};

} // namespace orvel
