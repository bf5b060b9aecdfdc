#pragma once

#include "app/theme/orvel_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace orvel::bench {

// The look every page benchmark draws in: Fusion with the light theme's palette and style sheet.
inline void useLightTheme()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(OrvelTheme::light().palette());
    qApp->setStyleSheet(OrvelTheme::light().styleSheet());
}

// Runs the event loop until `done` holds (false after two minutes). The loop sleeps while
// nothing arrives, so the process's CPU time stays the UI thread's work.
inline bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 120000)
            return false;
        QEventLoop slice;
        QTimer::singleShot(1, &slice, &QEventLoop::quit);
        slice.exec();
    }
    return true;
}

} // namespace orvel::bench
