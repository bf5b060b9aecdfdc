/*
 * Creates two routines in the running program and follows one through the window: from the sidebar
 * to its card on the routines page, then to its tile on the focus page, and from there back to the
 * routines list. The routine's id ties the steps together, as it is part of the card's and the
 * tile's object names and is the key in the list's reading order.
 */
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/provider_test_support.h"
#include "app/startup/started_program.h"
#include "app/startup/startup_test_support.h"
#include "app/startup/toolkit_setup.h"
#include "ui/widgets/stable_lanes_view.h"
#include "ui/widgets/widget_screenshot.h"
#include "data/planner_test_database.h"
#include "scoped_environment_variable.h"

#include <QAbstractButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::routines_page_shell_test {

// The sidebar offers "Rutinler", and a routine the focus page ranks opens it with that routine first.
TEST(RoutinesPageShell, TheSidebarOpensThePageAndAFocusRoutineComesFirst)
{
    prepareToolkit();
    testing::KeepApplicationFont font;
    testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", QByteArray("1"));
    testing::PlannerTestDatabase files;
    testing::StartedProgram program(files.database());
    QWidget *window = program.window();
    ASSERT_TRUE(window);
    testing::dismissFirstRunDialogs(*window);
    const ProviderContainer &container = *program.startup.container();
    const auto routines = container.read(routineCommandsProvider);
    // Returns the new routine's id. The result is unwrapped without a check, so creation has to
    // succeed.
    const auto make = [&](const QString &title) {
        return *routines->create(Routine(RoutineFields{.title = title, .createdAt = Instant::now()})).value().id();
    };
    // A second routine gives the order a meaning; a routine alone in the list would be first in
    // any case.
    make(u"Su iç"_s);
    const qint64 walk = make(u"Akşam yürüyüşü"_s);
    window->resize(1400, 900);

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-2"_s), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"routine-card-%1"_s.arg(walk)) != nullptr; }))
        << "the routines page shows the routines";

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-9"_s), Qt::LeftButton);
    QWidget *tile = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        tile = testing::visibleChild(*window, u"focus-candidate-routine-%1"_s.arg(walk));
        return tile != nullptr;
    })) << "the focus page ranks the routine";
    auto *open = dynamic_cast<QAbstractButton *>(tile->findChild<QWidget *>(u"focus-candidate-open"_s));
    ASSERT_TRUE(open);
    open->click();
    StableLanesView *list = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        list = dynamic_cast<StableLanesView *>(testing::visibleChild(*window, u"routines-list"_s));
        // The order is checked for being empty before front(), which must not be called on an
        // empty list. Its entries are ids as text, so the number is converted before comparing.
        return list && !list->readingOrder().isEmpty() && list->readingOrder().front() == QString::number(walk);
    })) << "the routine the focus page opened stands first";
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"routines-page-shell"_s));
}

} // namespace orvel::routines_page_shell_test
