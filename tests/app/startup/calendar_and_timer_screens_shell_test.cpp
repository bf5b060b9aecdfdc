#include "app/startup/started_program.h"
#include "providers/provider_test_support.h"
#include "ui/widgets/widget_screenshot.h"

#include <QAbstractButton>
#include <QLabel>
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

// The dock's history is pushed over the active tab's page; the sidebar's "Takvim" once kept
// showing it there, and only Back returned to the calendar.
TEST(CalendarAndTimerScreensShell, TheSidebarShowsTheCalendarAfterTheDockOpenedTheHistoryOverIt)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    window->resize(1400, 900);
    const auto shows = [&](const QString &name) {
        return testing::waitUntil([&] { return testing::visibleChild(*window, name) != nullptr; });
    };
    const auto openHistory = [&] {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->toolTip() == u"Kronometre kayıtları"_s)
                return QTest::mouseClick(button, Qt::LeftButton);
        ADD_FAILURE() << "no history button";
    };
    const auto select = [&](int section) {
        QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-"_s + QString::number(section)),
                          Qt::LeftButton);
    };

    select(4);
    ASSERT_TRUE(shows(u"calendar-page"_s));
    openHistory();
    ASSERT_TRUE(shows(u"timer-history-page"_s));
    // The pushed page carries its own title; the tab keeps its section's name.
    QWidget *historyPage = testing::visibleChild(*window, u"timer-history-page"_s);
    bool titled = false;
    for (QLabel *label : historyPage->findChildren<QLabel *>())
        titled = titled || (label->isVisible() && label->text() == u"Kronometre kayıtları"_s);
    EXPECT_TRUE(titled);
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"timer_history_over_takvim"_s));

    select(4); // the section already shown
    EXPECT_TRUE(shows(u"calendar-page"_s));
    EXPECT_EQ(testing::visibleChild(*window, u"timer-history-page"_s), nullptr);

    openHistory();
    ASSERT_TRUE(shows(u"timer-history-page"_s));
    select(3);
    ASSERT_TRUE(shows(u"today-page"_s));
    select(4); // back to a retained tab
    EXPECT_TRUE(shows(u"calendar-page"_s));
    EXPECT_EQ(testing::visibleChild(*window, u"timer-history-page"_s), nullptr);
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"takvim_after_timer_history"_s));
}

} // namespace orvel::calendar_and_timer_screens_shell_test
