/*
 * Starts the program in this process over a fresh planner database, creates two tasks through the
 * command providers, and then works the window as a user would. The tasks are written after
 * start-up, so the pages must show data that came in while the window was open. Each click is
 * followed by a wait for a widget whose object name carries the task's id, and a screenshot is
 * taken once the page has settled.
 */
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/provider_test_support.h"
#include "app/startup/root_view.h"
#include "app/startup/started_program.h"
#include "app/startup/startup_test_support.h"
#include "app/startup/toolkit_setup.h"
#include "ui/widgets/widget_screenshot.h"
#include "data/planner_test_database.h"
#include "scoped_environment_variable.h"

#include <QAbstractButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::today_and_focus_pages_shell_test {

// The sidebar opens "Bugün" and "Odak" in the real window, and a task the focus page ranks
// opens its detail page in the workspace.
TEST(TodayAndFocusPagesShell, TheSidebarOpensBothPagesAndAFocusCandidateOpensItsTask)
{
    // The order matters. The font guard copies the application font as it stands after the
    // toolkit's set-up, and the network variable must be set before the program starts. The
    // database is declared before the program, so it is destroyed after it.
    prepareToolkit();
    testing::KeepApplicationFont font;
    testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", QByteArray("1"));
    testing::PlannerTestDatabase files;
    testing::StartedProgram program(files.database());
    QWidget *window = program.window();
    ASSERT_TRUE(window);
    testing::dismissFirstRunDialogs(*window);

    const ProviderContainer &container = *program.startup.container();
    const qint64 work =
        *container.read(categoryCommandsProvider)->create(Category(CategoryFields{.name = u"İş"_s})).value().id();
    const auto tasks = container.read(taskCommandsProvider);
    // Planned for the present moment, which puts it on the today page; its id names the widgets
    // looked for below.
    const qint64 report =
        *tasks->createRoot(u"Çeyrek raporunu bitir"_s, {.categoryId = work, .plannedDate = Instant::now()}).value().id();
    tasks->createRoot(u"Faturaları öde"_s, {.categoryId = work});
    window->resize(1400, 900);

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-3"_s), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"today-task-%1"_s.arg(report)) != nullptr; }))
        << "the today page lists the task planned for today";
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"today-page-shell"_s));

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-9"_s), Qt::LeftButton);
    QWidget *tile = nullptr;
    // The condition also stores the tile it finds, so the steps below use the widget from the
    // last, successful look.
    ASSERT_TRUE(testing::waitUntil([&] {
        tile = testing::visibleChild(*window, u"focus-candidate-task-%1"_s.arg(report));
        return tile != nullptr;
    })) << "the focus page ranks the task";
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"focus-page-shell"_s));

    // The cast gives null both for a missing child and for one that is no button, so the one
    // assertion below covers both. click() needs no mouse position, so the button's place in the
    // tile does not matter.
    auto *open = dynamic_cast<QAbstractButton *>(tile->findChild<QWidget *>(u"focus-candidate-open"_s));
    ASSERT_TRUE(open);
    open->click();
    EXPECT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"task-detail-page"_s) != nullptr; }))
        << "the candidate opens the task's detail page";
}

} // namespace orvel::today_and_focus_pages_shell_test
