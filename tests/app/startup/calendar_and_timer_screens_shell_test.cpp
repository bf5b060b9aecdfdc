#include "app/startup/started_program.h"
#include "providers/provider_test_support.h"

#include <QAbstractButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::calendar_and_timer_screens_shell_test {

// The sidebar offers "Takvim" with its page, and the timer dock's history button opens the
// timer history in the workspace.
TEST(CalendarAndTimerScreensShell, TheSidebarOpensTheCalendarAndTheDockOpensTheTimerHistory)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    window->resize(1400, 900);

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-4"_s), Qt::LeftButton);
    EXPECT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"calendar-page"_s) != nullptr; }));

    QAbstractButton *history = nullptr;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->toolTip() == u"Kronometre kayıtları"_s)
            history = button;
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(history, Qt::LeftButton);
    EXPECT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"timer-history-page"_s) != nullptr; }));
}

} // namespace orvel::calendar_and_timer_screens_shell_test
