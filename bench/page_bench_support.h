#pragma once

#include "ui/theme/orvel_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>

namespace orvel::bench {

// The look every page benchmark draws in: Fusion with the light theme's palette and style sheet.
inline void useLightTheme()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(OrvelTheme::light().palette());
    qApp->setStyleSheet(OrvelTheme::light().styleSheet());
}

// Runs the event loop until `done` holds (false after two minutes). It sleeps until an event
// arrives, so the process's CPU time stays the UI thread's work; a timer wakes it now and then,
// so a change that never comes still ends the wait.
inline bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (timer.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The main of a page benchmark: its registered benchmarks in an offscreen QApplication.
inline int runOffscreenPageBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace orvel::bench
