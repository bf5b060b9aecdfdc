/*
 * Builds the tasks page over a fresh test database and lets tests seed data, drive the page and
 * read back both what it shows and what is stored. A test normally seeds through the harness,
 * calls start(), acts on the widgets and then calls settleData() before it checks the result.
 * Seeding commands and page share one provider container bound to that database, while
 * storedRootOrder() queries the database itself, so a wrong view can be told from a wrong write.
 * The widget accessors need start() to have run, because page and window are null before it.
 */
#pragma once

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/provider_test_support.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/desktop_workspace_search_field.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"
#include "application/common/telemetry_reporter.h"
#include "data/planner_test_database.h"
#include "features/shared/planner/routine_assignment_dropdown.h"
#include "features/tasks/quick_add/task_quick_add_field.h"
#include "features/tasks/page/task_sort_mode_dropdown.h"
#include "features/tasks/tree/task_tree_view.h"
#include "features/tasks/page/tasks_page.h"
#include "features/tasks/page/tasks_page_toolbar_control.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::tasks_page_fixture {

// Counts the usage events the page records.
class RecordedEvents final : public TelemetryReporter::Target {
public:
    RecordedEvents() { TelemetryReporter::registerTarget(this); }
    // Unregistering here keeps the reporter from calling a target that has been destroyed.
    ~RecordedEvents() override { TelemetryReporter::unregisterTarget(this); }
    // Counts add up per event name; a name seen for the first time starts at 0, so records of 1
    // and 2 give 3.
    void record(const QString &event, qint64 count) override { events[event] += count; }
    void recordMetrics(const std::map<QString, qint64> &) override {}
    qint64 count(const char *event) const
    {
        // An event that was never recorded reads as 0, which lets a test assert that nothing was
        // reported.
        const auto found = events.find(QString::fromUtf8(event));
        return found == events.end() ? 0 : found->second;
    }
    std::map<QString, qint64> events;
};

// The tasks page in the program's look over a fresh database, in a window of its own.
class TasksPageHarness {
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()}; // first: the page is built in the theme

public:
    // Declared before the container, which is bound to this database: members are destroyed in
    // reverse order, so the container goes first.
    testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    RecordedEvents telemetry;
    std::unique_ptr<QWidget> window;
    TasksPage *page = nullptr;

    ~TasksPageHarness()
    {
        // The page goes first, then settle() runs while the container, telemetry target and
        // database still exist for any work the closing leaves behind.
        window.reset();
        testing::settle();
    }

    // Tasks and categories meant for the first load must be seeded before this call; anything
    // written later needs settleData() before it can be checked.
    void start(QSize size = QSize(1400, 900), std::optional<qint64> highlight = std::nullopt)
    {
        page = new TasksPage(container, highlight);
        window = testing::showInWindow(page, size);
        settleData();
    }

    // Until the providers the page reads have settled and the page rebuilt from them.
    void settleData()
    {
        // The states are read anew on each poll, and all four must have finished loading in the
        // same poll. A timeout is reported as a failure, but the test goes on.
        EXPECT_TRUE(testing::waitUntil([&] {
            return !container.read(taskWorkspaceViewProvider).isLoading() && !container.read(categoriesProvider).isLoading()
                   && !container.read(taskTagsProvider).isLoading()
                   && !container.read(creatorPlatformsProvider).isLoading();
        }));
        testing::settle();
    }

    // Seeding through the commands, as the program writes.
    qint64 category(const char *name)
    {
        const auto made = container.read(categoryCommandsProvider)
                              ->create(Category(CategoryFields{.name = QString::fromUtf8(name)}));
        // ASSERT cannot be used in a function that returns a value, so a failed seed is reported
        // here and yields 0 in place of an id.
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    QString tag(const char *name)
    {
        const auto made = container.read(taskOrganizationCommandsProvider)->createTag(QString::fromUtf8(name));
        EXPECT_TRUE(made.isSuccess());
        // Gives the sync id, a string, because the suggestion keys of tags are built from it and
        // not from a number.
        return made.isSuccess() ? made.value().syncId() : QString();
    }
    qint64 task(const char *title, RootTaskOptions options = {}, bool completed = false)
    {
        const auto commands = container.read(taskCommandsProvider);
        const auto made = commands->createRoot(QString::fromUtf8(title), options);
        EXPECT_TRUE(made.isSuccess());
        const qint64 id = made.isSuccess() ? *made.value().id() : 0;
        // A completed task takes two commands: it is created first and its status is set
        // afterwards.
        if (completed) {
            EXPECT_TRUE(commands->setStatus(id, TaskStatus::completed).isSuccess());
        }
        return id;
    }
    qint64 child(qint64 parent, const char *title)
    {
        const auto made = container.read(taskCommandsProvider)->createChild(parent, QString::fromUtf8(title), std::nullopt);
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }

    template <class W>
    W *find(const char *key) const
    {
        // Null when the window holds no object with both this name and this type.
        return window->findChild<W *>(QString::fromUtf8(key));
    }
    TaskQuickAddField *quickAdd() const { return find<TaskQuickAddField>("task-input"); }
    DesktopWorkspaceSearchField *search() const { return find<DesktopWorkspaceSearchField>("task-search"); }
    TasksPageToolbarControl *control(const char *key) const { return find<TasksPageToolbarControl>(key); }
    TaskTreeView *tree() const { return page->treeView(); }
    QString message() const { return SnackBarOverlay::of(page).currentMessage(); }

    // What the body shows: "tree", "empty: <title>", "loading" or "error: <text>".
    QString body() const
    {
        // The tree is recognised by its pointer and the other pages by object name; whatever
        // matches none of them counts as "loading".
        const QWidget *shown = page->findChild<QStackedWidget *>()->currentWidget();
        if (shown == tree())
            return QStringLiteral("tree");
        if (shown->objectName() == u"task-empty-state")
            return QStringLiteral("empty: ") + shown->findChild<QLabel *>(QStringLiteral("task-empty-title"))->text();
        if (shown->objectName() == u"task-list-error")
            return QStringLiteral("error: ") + static_cast<const QLabel *>(shown)->text();
        return QStringLiteral("loading");
    }

    // The keys of the tree's rows in order ("task-tree-<id>", "desktop-task-section-…").
    QStringList rowKeys() const
    {
        QStringList keys;
        // Reads the model and not the painted view, so rows scrolled out of sight are listed too.
        const QAbstractItemModel *model = tree()->itemView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            keys << model->index(row, 0).data(TaskTreeView::keyRole).toString();
        return keys;
    }
    // Section rows lack "task-tree-" in their key and drop out; the order of the rest is kept.
    QStringList taskRows() const { return rowKeys().filter(QStringLiteral("task-tree-")); }

    // An item view takes its mouse events on the viewport, so clicks go there, at points taken
    // from rect().
    QWidget *viewport() const { return tree()->itemView()->viewport(); }
    // An empty rectangle means the control is not offered, and tests use that to check its
    // absence.
    QRect rect(const QString &key) const { return tree()->controlRect(key); }

    // Types into the quick-add field as a user does.
    void type(const char *text) { QTest::keyClicks(quickAdd(), QString::fromUtf8(text)); }

    // The stored tasks' titles in sibling order.
    QStringList storedRootOrder()
    {
        // Completed roots are included even when the page hides them, and the id settles equal
        // sort_order values.
        QStringList titles;
        for (const SqlRow &row :
             files.query(QStringLiteral("SELECT title FROM tasks WHERE parent_id IS NULL ORDER BY sort_order, id")))
            titles << row.text(QStringLiteral("title"));
        return titles;
    }

    void screenshot(const QString &name)
    {
        // Delivers pending layout and paint events, so the picture shows the current state.
        QApplication::processEvents();
        EXPECT_TRUE(testing::saveScreenshot(*window, name));
    }
};

} // namespace orvel::tasks_page_fixture
