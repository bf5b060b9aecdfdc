/*
 * Runs the desktop start-up against three databases: one that cannot be opened, a fresh one and
 * one with a stored light theme. Each test starts it, waits for the stage to leave loading or
 * reach running, and then checks the window that the stage left behind. The fixture holds the log
 * directory, the diagnostics and the stopwatch that the start-up works with, so the tests can read
 * afterwards what was logged and whether a start-up time was taken.
 */
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "providers/shell/preference_providers.h"
#include "app/startup/desktop_startup.h"
#include "app/startup/root_view.h"
#include "app/startup/startup_stopwatch.h"
#include "app/startup/startup_test_support.h"
#include "app/startup/toolkit_setup.h"
#include "ui/widgets/widget_screenshot.h"
#include "application/recording_telemetry.h"
#include "core/database/schema/database_migrations.h"
#include "data/planner_test_database.h"
#include "scoped_environment_variable.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using testing::labelText;
using testing::waitUntil;

const QString kFailureText = u"Orvel verileri açılamadı. Uygulamayı yeniden başlatın."_s;

// A log that was never written reads as an empty string, the same as an empty file, so comparing
// with an empty string means that nothing was logged.
QString readLog(const QString &supportDirectory)
{
    QFile log(QDir(supportDirectory).filePath(u"diagnostics/orvel-errors.log"_s));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// One entry: the UTC instant with milliseconds (and microseconds when not zero), the tag, the
// error, an empty stack trace and the empty line that ends it.
const QRegularExpression kBootstrapEntry(
    uR"(^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?Z\] database-bootstrap\n)"
    uR"(Bad state: unable to open database file \([^\n]*orvel\.sqlite\)\n\n\n$)"_s);

class DesktopStartupTest : public ::testing::Test {
protected:
    // The toolkit is prepared before each test body, ahead of any window.
    void SetUp() override { prepareToolkit(); }

    // Declared before the diagnostics, whose callback reads this path; members are destroyed in
    // reverse order, so the directory outlives them.
    QTemporaryDir logs;
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    StartupStopwatch stopwatch;
    testing::KeepApplicationFont font;
};

TEST_F(DesktopStartupTest, AnUnopenableDatabaseShowsTheLoadingViewThenTheFailureViewAndLogsTheBootstrap)
{
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkdir(u"orvel.sqlite"_s)); // a directory where the file should be
    // Set before the start-up opens the database, so that it looks in the directory where opening
    // must fail.
    qputenv("ORVEL_DATA_DIR", data.path().toLocal8Bit());
    AppDatabase database(DatabaseMigrations::schema());
    // Counts the calls of the root view builder; it has to stay at zero when the database fails.
    int rootViews = 0;
    stopwatch.start();
    DesktopStartup startup(
        database,
        [&](ProviderContainer &container) {
            ++rootViews;
            return buildRootView(container);
        },
        diagnostics, stopwatch);

    startup.start();
    ASSERT_TRUE(startup.window());
    // This reference is for the loading stage alone. After the stage changes, the window is asked
    // for again, since the failure view may be another widget.
    QWidget &loading = *startup.window();
    EXPECT_EQ(startup.stage(), DesktopStartup::Stage::loading);
    EXPECT_EQ(loading.windowTitle(), u"Orvel"_s);
    EXPECT_EQ(labelText(loading, u"startup-loading-text"_s), u"Orvel hazırlanıyor…"_s);
    EXPECT_TRUE(loading.findChild<QWidget *>(u"startup-loading-indicator"_s));
    EXPECT_TRUE(testing::saveScreenshot(loading, u"startup_loading"_s));

    // Waiting for the end of loading, not for the failed stage, lets a wrong outcome show in the
    // next check at once instead of as a timeout.
    ASSERT_TRUE(waitUntil([&] { return startup.stage() != DesktopStartup::Stage::loading; }));
    EXPECT_EQ(startup.stage(), DesktopStartup::Stage::failed);
    QWidget *failure = startup.window();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->windowTitle(), u"Orvel"_s);
    EXPECT_EQ(labelText(*failure, u"startup-failure-text"_s), kFailureText);
    EXPECT_FALSE(failure->findChild<QLabel *>(u"startup-loading-text"_s)) << "the failure view shows only its text";
    EXPECT_FALSE(startup.container());
    EXPECT_EQ(rootViews, 0);
    EXPECT_FALSE(stopwatch.elapsed()) << "no start-up time without the root view";
    EXPECT_TRUE(testing::saveScreenshot(*failure, u"startup_failure"_s));

    const QString log = readLog(logs.path());
    // The pattern is anchored at both ends, so the log must hold exactly one entry and nothing
    // before or after it.
    EXPECT_TRUE(kBootstrapEntry.match(log).hasMatch()) << log.toStdString();
    qunsetenv("ORVEL_DATA_DIR");
}

TEST_F(DesktopStartupTest, AnOpenDatabaseRunsTheRootViewInTheDarkThemeAndTakesTheStartupTime)
{
    testing::PlannerTestDatabase files;
    // With the network on, the window's telemetry controller would take the reports over.
    testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", "1");
    // Collects the reported entries, so that the start-up time can be compared with what the
    // stopwatch holds.
    testing::RecordingTelemetry telemetry;
    stopwatch.start();
    DesktopStartup startup(files.database(), buildRootView, diagnostics, stopwatch);
    startup.start();
    ASSERT_TRUE(waitUntil([&] { return startup.stage() != DesktopStartup::Stage::loading; }));
    ASSERT_EQ(startup.stage(), DesktopStartup::Stage::running);
    QWidget *root = startup.window();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->windowTitle(), u"Orvel"_s);
    EXPECT_EQ(root->objectName(), u"orvel-main-window"_s);
    ASSERT_TRUE(startup.container());
    // The addresses are compared: the container must hand out the very database object that was
    // passed in, not a second one on the same file.
    EXPECT_EQ(startup.container()->read(appDatabaseProvider), &files.database());

    // The end of the root view's first frame stops the stopwatch and reports the time.
    ASSERT_TRUE(waitUntil([&] { return stopwatch.elapsed().has_value(); }));
    const auto elapsed = *stopwatch.elapsed();
    EXPECT_GE(elapsed, 1ms);
    // The cast drops the fraction: an elapsed time of 1234567 microseconds gives 1234, and the
    // report must then read startup_ms=1234. The bound of one millisecond above keeps the reported
    // number from being zero.
    const qint64 milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    EXPECT_EQ(telemetry.entries, (QStringList{u"startup_ms=%1"_s.arg(milliseconds), u"startup_sample=1"_s}));
    std::cout << "start-up to the root view's first frame: " << elapsed.count() << " us\n";

    testing::settle(); // the stored theme is read
    EXPECT_EQ(root->palette().color(QPalette::Window), QColor(0x15, 0x17, 0x1A));
    // The palette tells which colour the theme sets, this check which colour the window really has
    // as its background. Both are needed, as one can change without the other.
    EXPECT_EQ(testing::backgroundColour(*root), QColor(0x15, 0x17, 0x1A));
    EXPECT_TRUE(testing::saveScreenshot(*root, u"root_dark"_s));
    // A good start must leave no error entry behind.
    EXPECT_EQ(readLog(logs.path()), QString());
}

TEST_F(DesktopStartupTest, AStoredLightThemeGivesTheLightBackground)
{
    testing::PlannerTestDatabase files;
    // Replacing as well as inserting works whether or not the new database already holds a theme
    // setting. The row has to be there before the start-up reads it.
    files.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES ('theme_mode', 'light')"_s);
    files.database().close(); // the start-up opens it itself
    DesktopStartup startup(files.database(), buildRootView, diagnostics, stopwatch);
    startup.start();
    ASSERT_TRUE(waitUntil([&] { return startup.stage() == DesktopStartup::Stage::running; }));
    QWidget &root = *startup.window();
    // The palette is waited for because the theme is read from the file after the window is up;
    // the drawn background follows it later.
    ASSERT_TRUE(waitUntil([&] { return root.palette().color(QPalette::Window) == QColor(0xF5, 0xF6, 0xF8); }));
    // The window fades over to the theme read from the file.
    EXPECT_TRUE(waitUntil([&] { return testing::backgroundColour(root) == QColor(0xF5, 0xF6, 0xF8); }));
    EXPECT_TRUE(testing::saveScreenshot(root, u"root_light"_s));
}

} // namespace
} // namespace orvel
