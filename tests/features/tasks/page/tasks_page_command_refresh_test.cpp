#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "providers/read_back_failing_task_repository.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/store_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "data/planner_test_database.h"
#include "features/tasks/tree/row/task_row_facts.h"
#include "features/tasks/tree/task_tree_model.h"
#include "features/tasks/tree/task_tree_view.h"
#include "features/tasks/page/tasks_page.h"
#include "features/tasks/page/tasks_page_toolbar_control.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The tasks page, flat (narrower than two columns) and with the completed tasks shown, over a
// report with two subtasks and two more roots.
class CommandRefreshHarness {
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()};

public:
    testing::PlannerTestDatabase files;
    std::shared_ptr<testing::ReadBackFailingTaskRepository> tasks =
        std::make_shared<testing::ReadBackFailingTaskRepository>(files.database());
    ProviderContainer container{{appDatabaseBinding(files.database()),
                                 taskRepositoryProvider.bind(std::shared_ptr<TaskRepository>(tasks))}};
    qint64 report = 0, draft = 0, review = 0, mail = 0, invoice = 0;
    std::unique_ptr<QWidget> window;
    TasksPage *page = nullptr;

    CommandRefreshHarness()
    {
        const auto commands = container.read(taskCommandsProvider);
        const auto id = [](const CommandResult<Task> &made) { return made.isSuccess() ? *made.value().id() : 0; };
        report = id(commands->createRoot(u"Rapor"_s));
        draft = id(commands->createChild(report, u"Taslak"_s, std::nullopt));
        review = id(commands->createChild(report, u"Gözden geçirme"_s, std::nullopt));
        mail = id(commands->createRoot(u"E-posta"_s));
        invoice = id(commands->createRoot(u"Fatura"_s));
        page = new TasksPage(container);
        window = testing::showInWindow(page, QSize(1000, 800));
        settle();
        QTest::mouseClick(window->findChild<TasksPageToolbarControl *>(u"task-show-completed"_s), Qt::LeftButton);
        settle();
    }
    ~CommandRefreshHarness()
    {
        window.reset();
        testing::settle();
    }

    void settle()
    {
        EXPECT_TRUE(testing::waitUntil([&] { return !container.read(taskWorkspaceViewProvider).isLoading(); }));
        testing::settle();
    }

    TaskTreeModel *model() const { return static_cast<TaskTreeModel *>(page->treeView()->itemView()->model()); }
    const TaskRowFacts *facts(qint64 id) const
    {
        const auto place = model()->locate(id);
        return place ? &model()->facts(place->first, place->second) : nullptr;
    }
    void tick(qint64 id)
    {
        const QRect box = page->treeView()->controlRect(u"task-checkbox-"_s + QString::number(id));
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(page->treeView()->itemView()->viewport(), Qt::LeftButton, {}, box.center());
    }
    QString storedCompletedAt(qint64 id)
    {
        return files.value(u"SELECT completed_at FROM tasks WHERE id = ?"_s, {id}).toText();
    }
};

// The ids of the tasks in the rows a spy on dataChanged saw told.
std::set<qint64> toldTasks(const TaskTreeModel &model, const QSignalSpy &changed)
{
    std::set<qint64> told;
    for (const QList<QVariant> &signal : changed)
        for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
            for (int cell = 0; cell < model.entry(row).cellCount; ++cell)
                told.insert(*model.cell(row, cell).task->id());
    return told;
}

// Ticking a subtask shows it as the store holds it (with the moment it was completed there)
// and its parent's progress over the stored subtasks; only those two rows are told, and
// ticking it again shows it open as stored.
TEST(TasksPageCommandRefresh, ATickedSubtaskShowsAsStoredAndOnlyItsRowAndItsParentsAreTold)
{
    CommandRefreshHarness h;
    ASSERT_TRUE(h.facts(h.draft));
    EXPECT_EQ(h.facts(h.report)->progress, 0.0);
    QSignalSpy reset(h.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(h.model(), &QAbstractItemModel::dataChanged);

    h.tick(h.draft);
    h.settle();
    const QString completedAt = h.storedCompletedAt(h.draft);
    ASSERT_FALSE(completedAt.isEmpty());
    const TaskRowFacts *draft = h.facts(h.draft);
    ASSERT_TRUE(draft);
    EXPECT_TRUE(draft->isCompleted());
    ASSERT_TRUE(draft->task->completedAt());
    EXPECT_EQ(draft->task->completedAt()->toIsoString(), completedAt) << "the row is the stored one";
    EXPECT_EQ(h.facts(h.report)->progress, 0.5);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(toldTasks(*h.model(), changed), (std::set<qint64>{h.report, h.draft}));

    changed.clear();
    h.tick(h.draft);
    h.settle();
    EXPECT_FALSE(h.facts(h.draft)->isCompleted());
    EXPECT_FALSE(h.facts(h.draft)->task->completedAt());
    EXPECT_EQ(h.facts(h.report)->progress, 0.0);
    EXPECT_EQ(toldTasks(*h.model(), changed), (std::set<qint64>{h.report, h.draft}));
    EXPECT_EQ(SnackBarOverlay::of(h.page).currentMessage(), QString());
}

// When the changed row cannot be read back, the whole list is read again instead: the write
// stood, so the page shows the stored task and tells of no failure.
TEST(TasksPageCommandRefresh, WhenTheChangedRowCannotBeReadBackTheListIsReadAgain)
{
    CommandRefreshHarness h;
    h.tasks->failReadBack = true;
    h.tick(h.mail);
    EXPECT_TRUE(h.container.read(workspaceTasksProvider).isLoading()) << "the whole list is read again";
    h.settle();
    ASSERT_TRUE(h.facts(h.mail));
    EXPECT_TRUE(h.facts(h.mail)->isCompleted());
    EXPECT_EQ(h.facts(h.mail)->task->completedAt()->toIsoString(), h.storedCompletedAt(h.mail));
    EXPECT_EQ(SnackBarOverlay::of(h.page).currentMessage(), QString());

    // Without the failure the next change takes the row alone again.
    h.tasks->failReadBack = false;
    h.tick(h.mail);
    EXPECT_FALSE(h.container.read(workspaceTasksProvider).isLoading());
    h.settle();
    EXPECT_FALSE(h.facts(h.mail)->isCompleted());
}

} // namespace
} // namespace orvel
