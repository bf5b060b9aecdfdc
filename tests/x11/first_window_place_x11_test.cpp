#include "app/startup/started_program.h"
#include "app/startup/main_window_size.h"
#include "core/database/schema/database_migrations.h"
#include "data/app_settings_rows.h"
#include "providers/shell/release_highlights_controller.h"

#include "x11_desktop.h"

#include <QScopeGuard>
#include <future>

using namespace Qt::StringLiterals;

namespace orvel::x11_test {
namespace {

// The program's first window on a desktop whose window manager frames each window as it maps
// it, started over a small fresh planner file whose tour and release highlights were seen.
class FirstWindowPlace : public X11Desktop {
protected:
    static void seeFirstRun(testing::PlannerTestDatabase &files)
    {
        testing::storeAppSetting(files, u"app_tour_v1_completed"_s, u"1"_s);
        testing::storeAppSetting(files, u"release_highlights_seen_version"_s, releaseHighlightsVersion());
    }
    // The program's running window once the window manager framed it; null when none came.
    static QWidget *framedMainWindow(testing::StartedProgram &program)
    {
        QWidget *window = program.window();
        if (!window || program.startup.stage() != DesktopStartup::Stage::running)
            return nullptr;
        return waitForWindow(window->objectName()) == window ? window : nullptr;
    }

    static std::string text(const QRect &rect)
    {
        return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
    }

    struct PreparedToolkit {
        PreparedToolkit() { prepareToolkit(); }
    } toolkit;
    testing::KeepApplicationFont font;
    testing::ScopedEnvironmentVariable network{"ORVEL_DISABLE_NETWORK", QByteArray("1")};
};

// The test's file is open already, so the program's opening is over at once and its window comes
// up before the window manager has framed the loading window, as on a quick machine. The window
// once took the loading window's client area then, the screen's corner, and its frame stood
// above the screen, the title bar's close button and move handle out of reach.
TEST_F(FirstWindowPlace, TheTitleBarIsOnTheScreenHoweverQuicklyTheDatabaseOpens)
{
    for (int start = 1; start <= 4; ++start) {
        SCOPED_TRACE(start);
        testing::PlannerTestDatabase files;
        seeFirstRun(files);
        testing::StartedProgram program(files.database());
        QWidget *window = framedMainWindow(program);
        ASSERT_TRUE(window);
        const QRect frame = window->frameGeometry();
        EXPECT_GE(frame.top(), 0) << "the title bar is above the screen: " << text(frame);
        EXPECT_GE(frame.left(), 0) << text(frame);
        EXPECT_LT(frame.top(), window->geometry().top()) << "the frame has a title bar";
        EXPECT_EQ(window->size(), kMainWindowSize);
    }
}

// Holds the program's opening of its database until `open()`.
class OpeningGate {
public:
    void open()
    {
        if (!_isOpen)
            _open.set_value();
        _isOpen = true;
    }
    // The program's schema, whose every opening waits for the gate.
    DatabaseSchema schema() const
    {
        DatabaseSchema schema = DatabaseMigrations::schema();
        schema.onPrepare = [prepare = schema.onPrepare, opened = _opened](SqlConnection &connection) {
            opened.wait();
            prepare(connection);
        };
        return schema;
    }

private:
    std::promise<void> _open;
    std::shared_future<void> _opened = _open.get_future().share();
    bool _isOpen = false;
};

// While the database opens, the loading window is framed and moved; the window the program then
// runs in stands where the loading window stood, frame and all, at its size.
TEST_F(FirstWindowPlace, TheMainWindowTakesTheLoadingWindowsPlaceWithItsFrame)
{
    testing::PlannerTestDatabase files;
    seeFirstRun(files);
    files.database().close();
    OpeningGate gate;
    AppDatabase database(gate.schema());
    testing::StartedProgram program(database);
    // The program waits for its opening as it ends.
    const auto opening = qScopeGuard([&] { gate.open(); });

    QWidget *loading = waitForWindow(u"startup-window"_s);
    ASSERT_TRUE(loading);
    const QRect placed = loading->frameGeometry();
    moveWindow(*loading, placed.topLeft() + QPoint(90, 70));
    ASSERT_TRUE(waitUntil([&] { return loading->frameGeometry().topLeft() != placed.topLeft(); }));
    const QRect loadingFrame = loading->frameGeometry();
    gate.open();

    QWidget *window = framedMainWindow(program);
    ASSERT_TRUE(window);
    waitUntil([&] { return window->frameGeometry() == loadingFrame; }, 1000);
    EXPECT_EQ(window->frameGeometry(), loadingFrame)
        << "the loading window's frame stood at " << text(loadingFrame) << ", the window's at " << text(window->frameGeometry());
    EXPECT_EQ(window->size(), kMainWindowSize);
}

} // namespace
} // namespace orvel::x11_test
