#include "app/startup/started_program.h"
#include "providers/container/provider_container.h"
#include "providers/shell/preference_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/widget_screenshot.h"
#include "process_cpu_time.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::processCpuMilliseconds;

// A theme switch over the whole window, every section opened and kept in its tab, takes one
// short frame to put the new theme in place and then fades over 200 ms in frames of a repaint
// each: no frame of it restyles the window widget by widget.
TEST(ShellThemeSwitch, TheWholeWindowTakesTheNewThemeInOneShortFrameAndFades)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    window->resize(1400, 900);
    for (const int section : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8})
        if (QWidget *entry = testing::visibleChild(*window, u"app-sidebar-section-%1"_s.arg(section))) {
            QTest::mouseClick(entry, Qt::LeftButton);
            testing::settle();
        }
    ASSERT_TRUE(testing::visibleChild(*window, u"settings-page"_s));
    const qsizetype widgets = QApplication::allWidgets().size();
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        const OrvelTheme &target = mode == ThemeMode::light ? OrvelTheme::light() : OrvelTheme::dark();
        SCOPED_TRACE(target.isDark() ? "to dark" : "to light");
        QElapsedTimer wall;
        wall.start();
        const double cpu = processCpuMilliseconds();
        shell.container().controller(themeModeProvider)->setMode(mode);
        qint64 longestFrame = 0;
        const auto fading = [window] { return window->findChild<QWidget *>(u"orvel-theme-cross-fade"_s) != nullptr; };
        while ((QApplication::palette().color(QPalette::Window) != target.colors().background || fading())
               && wall.elapsed() < 10000) {
            QElapsedTimer frame;
            frame.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longestFrame = std::max(longestFrame, frame.elapsed());
        }
        std::printf("%lld widgets, switch %s: done after %lld ms wall, %.1f ms CPU; longest frame %lld ms\n",
                    static_cast<long long>(widgets), target.isDark() ? "to dark" : "to light", wall.elapsed(),
                    processCpuMilliseconds() - cpu, longestFrame);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), target.colors().background);
        EXPECT_FALSE(fading());
        // Restyled the way a style sheet change restyles it, the window took a second.
        EXPECT_LT(longestFrame, 400) << "the longest frame of the switch";
        EXPECT_TRUE(testing::saveScreenshot(*window, target.isDark() ? u"shell-switched-dark"_s : u"shell-switched-light"_s));
    }
    EXPECT_GT(widgets, 800) << "a window full of kept tabs";
}

} // namespace
} // namespace orvel
