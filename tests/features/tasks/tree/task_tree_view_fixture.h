/*
 * Puts a real task tree view on screen for widget tests and records what it asks of the program. A
 * test fills the harness's tasks and inputs, calls show() to build and display the tree, then
 * clicks controls by key and reads the recorded calls. Each show() builds on the build before it,
 * so a test that calls it repeatedly also goes through the reuse of shapes and patches. The order
 * of the harness's members matters, because the view is made from the ones declared ahead of it.
 */
#pragma once

#include "core/utils/worker_pool.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"
#include "features/tasks/tree/task_tree_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvel::task_tree_view_test {

// One task of a fixture; ids double as sort order and creation day.
struct FixtureTask {
    // The tests' literals are filled by position, so a new field belongs at the end.
    qint64 id = 0;
    const char *title = "";
    std::optional<qint64> parent = std::nullopt;
    std::optional<qint64> category = std::nullopt;
    bool completed = false;
    bool prioritized = false;
    std::optional<qint64> routine = std::nullopt;
    bool planned = false;
    std::optional<qint64> platform = std::nullopt;
    std::optional<qint64> estimatedMinutes = std::nullopt;
};

inline Task taskFrom(const FixtureTask &given)
{
    TaskFields fields;
    fields.id = given.id;
    fields.title = QString::fromUtf8(given.title);
    fields.parentId = given.parent;
    fields.categoryId = given.category;
    fields.platformId = given.platform;
    fields.status = given.completed ? TaskStatus::completed : TaskStatus::active;
    fields.isPrioritized = given.prioritized;
    fields.routineId = given.routine;
    // A routine task also gets a fixed routine date; without a routine the date stays unset.
    if (given.routine)
        fields.routineDate = Instant::local(2026, 3, 9);
    if (given.planned)
        fields.plannedDate = Instant::local(2026, 3, 20);
    fields.estimatedMinutes = given.estimatedMinutes;
    fields.sortOrder = double(given.id);
    // The remainder keeps the day between 1 and 27, valid for any id from 0 up: id 5 falls on day
    // 6, while id 27 wraps round to day 1. Creation order therefore follows the ids only up to 26.
    fields.createdAt = Instant::local(2026, 3, 1 + int(given.id % 27), 9);
    return Task(fields);
}

inline std::vector<Task> tasksFrom(std::initializer_list<FixtureTask> givenTasks)
{
    std::vector<Task> tasks;
    for (const FixtureTask &given : givenTasks)
        tasks.push_back(taskFrom(given));
    return tasks;
}

// The id doubles as the sort order, so categories with rising ids are also in rising order.
inline Category categoryOf(qint64 id, const char *name, std::optional<qint64> parent = std::nullopt)
{
    return Category(CategoryFields{.id = id, .name = QString::fromUtf8(name), .parentId = parent,
                                   .sortOrder = double(id)});
}

// A shown tree view in the program's look whose actions write down what they were asked.
class TaskTreeHarness {
public:
    explicit TaskTreeHarness(QSize size = QSize(900, 700), const OrvelTheme &theme = OrvelTheme::light())
        : _theme(theme)
    {
        view.resize(size);
        view.show();
        // Waits for the window to appear, as the harness clicks on real positions. No tree is set
        // yet; that takes a first show().
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Builds the tree of `tasks` (a new list each time, as a reload gives) and `inputs` and shows
    // it; the context takes the inputs' categories.
    void show()
    {
        inputs.tasks = std::make_shared<const std::vector<Task>>(tasks);
        // The names are made anew from the categories, so a removed category leaves none behind,
        // and names a test put in by hand are overwritten. Each category needs an id.
        inputs.categoryNames.clear();
        for (const Category &category : inputs.categories)
            inputs.categoryNames[*category.id()] = category.name();
        context.categories = inputs.categories;
        context.categoryNames = inputs.categoryNames;
        // Build and context must agree on the grouping, so it is copied from the inputs; context
        // fields not set here keep what the test gave them.
        context.groupByCategory = inputs.groupByCategory;
        // Over the last build's shape, as the page builds.
        build = std::make_shared<const TaskTreeBuild>(buildTaskTreeAfter(inputs, build));
        view.setBuild(build, context);
        // Lets pending layout and paint events run, so that rectangles asked for next belong to
        // the new tree.
        QApplication::processEvents();
    }

    QWidget *viewport() const { return view.itemView()->viewport(); }
    QRect rect(const QString &key) const { return view.controlRect(key); }

    void click(const QString &key, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect target = rect(key);
        // An empty rectangle means there is nothing to click. The assertion leaves only this
        // method, so the calling test goes on after the failure.
        ASSERT_FALSE(target.isEmpty()) << key.toStdString();
        QTest::mouseClick(viewport(), button, {}, target.center());
        QApplication::processEvents();
    }

    // The tool tip the list shows over the centre of `key`.
    QString toolTip(const QString &key)
    {
        QToolTip::hideText();
        const QPoint at = rect(key).center();
        // The help event is sent straight to the viewport, so no hover delay has to pass; it needs
        // the point in both local and global coordinates.
        QHelpEvent event(QEvent::ToolTip, at, viewport()->mapToGlobal(at));
        QApplication::sendEvent(viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // The keys of the model's rows, in order.
    std::vector<QString> rowKeys() const
    {
        std::vector<QString> keys;
        const QAbstractItemModel *model = view.itemView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            keys.push_back(model->index(row, 0).data(TaskTreeView::keyRole).toString());
        return keys;
    }

    // One line per action in the order they came, the action's name first and then the ids, such
    // as "toggle 4".
    std::vector<QString> calls;
    std::vector<QPoint> contextMenuPositions;
    // The callbacks of submitted subtasks are kept and not called, so a submission stays open
    // until the test finishes it.
    std::vector<std::function<void(std::optional<QString>)>> pendingSubtasks;
    std::vector<Task> tasks;
    TaskTreeInputs inputs;
    TaskTreeRowContext context;
    // Null until the first show(), and then the start for the next one.
    std::shared_ptr<const TaskTreeBuild> build;

private:
    // Runs while `view` is being constructed. The actions hold `this` and write to the lists
    // above, which exist by then because they are declared earlier.
    TaskTreeActions recordingActions()
    {
        const auto note = [this](const char *name) {
            return [this, name](const Task &task) { calls.push_back(QString::fromUtf8(name) + u' ' + QString::number(*task.id())); };
        };
        TaskTreeActions actions;
        actions.toggle = note("toggle");
        actions.open = note("open");
        actions.remove = note("remove");
        actions.edit = note("edit");
        actions.togglePrioritized = note("prioritize");
        actions.defer = note("defer");
        actions.toggleSubtaskInput = note("subtask");
        actions.toggleTimer = note("timer");
        actions.contextMenu = [this](const Task &task, QPoint global) {
            calls.push_back(QStringLiteral("menu ") + QString::number(*task.id()));
            contextMenuPositions.push_back(global);
        };
        actions.submitSubtask = [this](const Task &task, const QString &title,
                                       std::function<void(std::optional<QString>)> done) {
            calls.push_back(QStringLiteral("submit ") + QString::number(*task.id()) + u' ' + title);
            pendingSubtasks.push_back(std::move(done));
        };
        actions.assignmentChanged = [this](const Task &task, const QString &value) {
            calls.push_back(QStringLiteral("assign ") + QString::number(*task.id()) + u' ' + value);
        };
        actions.reorderTask = [this](const TaskReorderDragData &dragged, const TaskReorderDragData &target) {
            // Writes task@section for the dragged task and then for the target: task 3 of section
            // 0 dropped on task 5 of section 1 gives "reorder 3@0 5@1".
            calls.push_back(QStringLiteral("reorder %1@%2 %3@%4").arg(*dragged.task.id()).arg(dragged.sectionIndex)
                                .arg(*target.task.id()).arg(target.sectionIndex));
        };
        actions.reorderGroup = [this](const TaskGroupReorderDragData &dropped, const TaskGroupReorderDragData &target) {
            calls.push_back(QStringLiteral("group ") + QString::number(dropped.categoryId) + u' ' + QString::number(target.categoryId));
        };
        actions.deferCategory = [this](const TaskCategorySection &section) {
            // The section of tasks without a category is written as 0.
            calls.push_back(QStringLiteral("defer-group ") + QString::number(section.category ? section.category->id().value_or(0) : 0));
        };
        return actions;
    }

    // Declared ahead of the view so that the theme is in force when the view is made and until
    // after it is gone.
    testing::ScopedApplicationTheme _theme;

public:
    WorkerPool workers;
    // Has to stay the last member: it is built from `workers` and the recording actions, and being
    // destroyed first it never outlives what they refer to.
    TaskTreeView view{recordingActions(), workers};
};

} // namespace orvel::task_tree_view_test
