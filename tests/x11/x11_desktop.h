#pragma once

#include "xvfb_display.h"

#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::x11_test {

// A desktop of the test's own: an Xvfb display with a window manager (openbox) on it, this
// process as an X client, and a pointer and keyboard that xdotool drives through the X server.
// Clicks take the path a person's take, so pointer grabs, modality and the window manager's
// focus all apply, which synthetic widget events skip. Without Xvfb, openbox or xdotool the
// tests skip.
class X11Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Moves the pointer over the middle of `widget` (or the global `point`) and clicks the
    // left button there.
    static void click(const QWidget *widget);
    static void click(const QPoint &point);
    // Types `text` on the keyboard, into whichever window has the focus.
    static void type(const QString &text);
    // Presses a key or a chord as xdotool names it ("Return", "shift+Tab", "ctrl+v", "alt+F4"),
    // into whichever window has the focus; the window manager takes the chords it binds.
    static void key(const QString &keys);
    // Asks the window manager to move `window` so that its client area starts at `to`, as a
    // program's request (the window manager keeps the frame around it).
    static void moveWindow(const QWidget &window, const QPoint &to);
    // Answers the X server until `done` holds, at most `milliseconds`.
    static bool waitUntil(const std::function<bool()> &done, int milliseconds = 3000);
    // The visible top-level window that is named `name` or holds a widget of that name, once
    // it is mapped and the window manager framed it; null when none came.
    static QWidget *waitForWindow(const QString &name);
    // Waits until `window` is the active window, the one the keyboard writes to.
    static bool waitUntilActive(const QWidget *window);
    // The whole screen as the X server shows it (the window manager's frames included), kept
    // beside the test executable as "screenshots/<name>.png"; whether it was written.
    static bool saveScreen(const QString &name);

private:
    static void xdotool(const QStringList &arguments);

    static inline std::unique_ptr<XvfbDisplay> display;
    static inline std::unique_ptr<QProcess> windowManager;
    static inline std::unique_ptr<QApplication> application;
};

} // namespace orvel::x11_test
