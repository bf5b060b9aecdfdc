#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/provider_test_support.h"
#include "providers/read_models/task_read_model_providers.h"
#include "app/startup/started_program.h"
#include "features/tasks/tree/task_tree_view.h"
#include "ui/widgets/widget_screenshot.h"

#include <QAbstractItemView>
#include <QImage>

using namespace Qt::StringLiterals;

namespace orvel::tasks_page_shell_screenshot_test {

// The program's window on a planner with a week of tasks: the section "Görevler" shows the
// tasks page inside the shell, 1,400 × 900.
TEST(TasksPageShell, TheFirstTabShowsTheTasksPage)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);

    const ProviderContainer &container = shell.container();
    const auto categories = container.read(categoryCommandsProvider);
    const auto tasks = container.read(taskCommandsProvider);
    const auto category = [&](const QString &name) {
        return *categories->create(Category(CategoryFields{.name = name})).value().id();
    };
    const qint64 work = category(u"İş"_s);
    const qint64 home = category(u"Ev"_s);
    const qint64 report = *tasks->createRoot(u"Çeyrek raporunu bitir"_s,
                                             {.categoryId = work, .plannedDate = Instant::local(2026, 12, 18)})
                               .value()
                               .id();
    tasks->createChild(report, u"Satış rakamlarını topla"_s, work);
    tasks->createChild(report, u"Grafikleri hazırla"_s, work);
    tasks->createRoot(u"Müşteri toplantısı notları"_s, {.categoryId = work});
    tasks->createRoot(u"Faturaları öde"_s, {.categoryId = home, .plannedDate = Instant::local(2026, 12, 20)});
    tasks->createRoot(u"Haftalık plan"_s);

    auto *page = window->findChild<QWidget *>(u"tasks-page"_s);
    ASSERT_TRUE(page) << "section 1 shows the tasks page";
    window->resize(1400, 900);
    ASSERT_TRUE(testing::waitUntil([&] { return !container.read(taskWorkspaceViewProvider).isLoading(); }));
    testing::settle();
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(testing::saveScreenshot(*window, u"tasks-page-shell"_s));
}

// Emoji in a title once drew as boxes in the text's colour; the interface font falls back to
// the colour emoji face, so the title shows colour that no text of the theme has.
TEST(TasksPageShell, EmojiInATitleDrawInColour)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    const ProviderContainer &container = shell.container();
    const qint64 id = *container.read(taskCommandsProvider)->createRoot(u"🎯 Haftalık hedef 🚀"_s, {}).value().id();

    window->resize(1400, 900);
    const QString key = u"task-title-"_s + QString::number(id);
    // The tree is no QObject class of its own: it is found as the owner of its shown list.
    const auto shownTree = [&]() -> TaskTreeView * {
        for (const QString &name : {u"desktop-task-flat-list"_s, u"desktop-task-two-column-list"_s})
            if (QWidget *list = testing::visibleChild(*window, name))
                return dynamic_cast<TaskTreeView *>(list->parentWidget());
        return nullptr;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return shownTree() && !shownTree()->controlRect(key).isEmpty(); }));
    testing::settle();
    TaskTreeView *tree = shownTree();
    ASSERT_TRUE(tree);
    const QRect title = tree->controlRect(key);
    const QImage drawn = tree->itemView()->viewport()->grab(title).toImage();
    int coloured = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            coloured += drawn.pixelColor(x, y).hsvSaturation() > 150 && drawn.pixelColor(x, y).value() > 120;
    EXPECT_GT(coloured, 20) << "the emoji drew without colour";
    EXPECT_TRUE(testing::saveScreenshot(*window, u"tasks-page-emoji-title"_s));
}

} // namespace orvel::tasks_page_shell_screenshot_test
