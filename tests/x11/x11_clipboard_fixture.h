/*
 * Gives clipboard tests a virtual X display, a Qt application connected to it and a way to run
 * xclip as a second client. Suite setup builds the display, then the application, and stops early
 * when something is missing; SetUp() takes a null application as the sign to skip. The display and
 * application are shared by the whole suite, while the clipboard objects are made anew for each
 * test.
 */
#pragma once

#include "core/platform/platform_editor_clipboard.h"
#include "ui/platform/qt_editor_clipboard.h"

#include "xvfb_display.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::x11_test {

inline QString s(const char *text) { return QString::fromUtf8(text); }

// The system clipboard of a real X server, with this process as one client and xclip as the other.
class X11Clipboard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!hasProgram(QStringLiteral("xclip")))
            return;
        display = std::make_unique<XvfbDisplay>();
        if (!display->started())
            return;
        // Both variables must be set before the QApplication is built, because it picks its
        // platform plugin and display while it is constructed.
        qputenv("DISPLAY", display->name().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // QApplication keeps referring to argc and argv for its whole life, so they are static and
        // outlive this function.
        static int argc = 1;
        static char name[] = "orvel_x11_clipboard_tests";
        static char *argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }

    static void TearDownTestSuite()
    {
        // The application goes first, while the server it is connected to still runs.
        application.reset();
        display.reset();
    }

    void SetUp() override
    {
        if (!application)
            GTEST_SKIP() << "Xvfb or xclip is not installed";
    }

    // Runs xclip while this process keeps answering the X server, since it owns the selection.
    static QByteArray xclip(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        process.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + arguments);
        EXPECT_TRUE(process.waitForStarted(5000));
        // The default argument is a null array and leaves stdin alone; an array that is empty but
        // not null would still be sent as empty input. Closing the channel gives xclip its end of
        // file.
        if (!input.isNull()) {
            process.write(input);
            process.closeWriteChannel();
        }
        const QDeadlineTimer deadline(15000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process.waitForFinished(20);
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    // There is no condition to wait for, so each call spends the full 300 ms handling events.
    static void settle()
    {
        const QDeadlineTimer deadline(300);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QtEditorClipboard qtClipboard;
    // Built from qtClipboard, which therefore has to stay declared above it.
    PlatformEditorClipboard clipboard{qtClipboard, qtClipboard};

    static inline std::unique_ptr<XvfbDisplay> display;
    static inline std::unique_ptr<QApplication> application;
};

} // namespace orvel::x11_test
