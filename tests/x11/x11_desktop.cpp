/*
 * Runs a small desktop for UI tests: a virtual display, openbox on it and this process as a Qt
 * client. Suite setup starts them in that order and leaves the application null if a step fails,
 * which makes SetUp() skip each test. Clicks, keys and window moves all go through xdotool(),
 * which runs the program while Qt events are still handled. The waiting helpers poll in the same
 * way through waitUntil(), so a test can act, wait for the result and act again.
 */
#include "x11_desktop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>

namespace orvel::x11_test {

void X11Desktop::SetUpTestSuite()
{
    if (!hasProgram(QStringLiteral("openbox")) || !hasProgram(QStringLiteral("xdotool")))
        return;
    display = std::make_unique<XvfbDisplay>(QStringLiteral("1280x1024x24"));
    if (!display->started())
        return;
    qputenv("DISPLAY", display->name().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Openbox runs its startup command once it manages the screen; until then a window would
    // be mapped without it.
    const QTemporaryDir scratch;
    // The marker file lives in a temporary folder that is deleted when this function returns, so
    // it is only good for the wait below.
    const QString managing = scratch.filePath(QStringLiteral("managing"));
    windowManager = std::make_unique<QProcess>();
    windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(*windowManager);
    windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                      QStringLiteral("touch '%1'").arg(managing)});
    const QDeadlineTimer deadline(10000);
    // Ends on the marker, after ten seconds, or as soon as openbox exits, so a failed start does
    // not use up the whole time.
    while (!QFile::exists(managing) && !deadline.hasExpired() && windowManager->state() != QProcess::NotRunning)
        windowManager->waitForFinished(20);
    // The window manager object stays set on this path although no application exists;
    // TearDownTestSuite() still stops it.
    if (!QFile::exists(managing))
        return;
    static int argc = 1;
    static char name[] = "orvel_x11_desktop_tests";
    static char *argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
}

void X11Desktop::TearDownTestSuite()
{
    application.reset();
    // Clients end before what they depend on: first the application, then openbox, then the
    // display. The pointer is null when setup returned before openbox was started.
    if (windowManager) {
        windowManager->terminate();
        if (!windowManager->waitForFinished(5000))
            windowManager->kill();
        windowManager->waitForFinished(5000);
        windowManager.reset();
    }
    display.reset();
}

void X11Desktop::SetUp()
{
    if (!application)
        GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
}

void X11Desktop::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A failed assertion leaves only this function; the calling helper and the test carry on with
    // the failure recorded.
    ASSERT_TRUE(process.waitForStarted(5000));
    // This process keeps answering the X server meanwhile: xdotool's --sync waits on it.
    const QDeadlineTimer deadline(5000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForFinished(10);
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Until the events the X server sent are taken in.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void X11Desktop::click(const QPoint &point)
{
    // A move with --sync waits for the pointer to move, which one already there never does.
    if (QCursor::pos() == point) {
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        return;
    }
    // Move and click are chained in one xdotool run, so the click comes only after the pointer has
    // arrived.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void X11Desktop::click(const QWidget *widget)
{
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    // The centre is in the widget's own coordinates and has to be mapped to the screen: a 100 by
    // 40 widget gives (49, 19), added to its global origin.
    click(widget->mapToGlobal(widget->rect().center()));
}

void X11Desktop::type(const QString &text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}); }

void X11Desktop::key(const QString &keys) { xdotool({QStringLiteral("key"), keys}); }

void X11Desktop::moveWindow(const QWidget &window, const QPoint &to)
{
    xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(window.winId()),
             QString::number(to.x()), QString::number(to.y())});
}

bool X11Desktop::waitUntilActive(const QWidget *window)
{
    // Passing null would hold whenever no window of this application is active.
    return waitUntil([window] { return QApplication::activeWindow() == window; });
}

bool X11Desktop::waitUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that already holds returns true without
    // handling events, and it is tested once more after the last round of events.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QWidget *X11Desktop::waitForWindow(const QString &name)
{
    QWidget *found = nullptr;
    // A dialog is a window of its own, though a child of the window it was opened over.
    const auto holds = [&name](QWidget *window) {
        if (window->objectName() == name)
            return true;
        const QList<QWidget *> named = window->findChildren<QWidget *>(name);
        // findChildren() also descends into dialogs owned by this window. Comparing window() drops
        // those: a button in a dialog opened over the main window matches the dialog, not the main
        // window.
        return std::ranges::any_of(named, [window](QWidget *widget) { return widget->window() == window; });
    };
    waitUntil([&] {
        // Being visible is Qt's own view; being exposed means the window is actually showing on
        // the screen. If several windows match in one pass, the last one is kept.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() && holds(window))
                found = window;
        return found != nullptr;
    });
    // The window manager moves a window into its frame after it was mapped; clicks aimed
    // before that would land beside the widgets.
    if (found)
        waitUntil([found] { return found->frameGeometry() != found->geometry(); }, 1000);
    // The result of the frame wait is ignored, so a window that never gets a frame is still
    // returned, one second later.
    return found;
}

bool X11Desktop::saveScreen(const QString &name)
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    // mkpath(".") creates the folder itself and also succeeds if it exists; when it fails, no
    // picture is taken. Window 0 stands for the whole screen.
    return folder.mkpath(QStringLiteral("."))
           && QGuiApplication::primaryScreen()->grabWindow(0).save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace orvel::x11_test
