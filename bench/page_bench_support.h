#pragma once

#include "ui/theme/orvel_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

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

// A window holding `page` edge to edge, `size` large and shown.
inline std::unique_ptr<QWidget> showPage(QWidget *page, QSize size)
{
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    window->resize(size);
    window->show();
    return window;
}

// Each iteration builds the page `makePage` gives in a shown frame of `size`, lays it out and
// paints it once; the counters "build_ms" and "paint_ms" split the time. The values the page
// reads must be loaded and watched already, so the build is the page's own work.
inline void measurePageBuild(benchmark::State &state, QSize size, const std::function<QWidget *()> &makePage)
{
    QWidget frame;
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    frame.resize(size);
    frame.show();
    qint64 buildNs = 0, paintNs = 0;
    QElapsedTimer part;
    for (auto _ : state) {
        part.start();
        QWidget *page = makePage();
        column->addWidget(page);
        frame.layout()->activate();
        buildNs += part.nsecsElapsed();
        part.start();
        frame.repaint();
        paintNs += part.nsecsElapsed();
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["build_ms"] = double(buildNs) / perIteration;
    state.counters["paint_ms"] = double(paintNs) / perIteration;
}

// The main of a page benchmark: its registered benchmarks in an offscreen QApplication (or
// in `Application`, one made from it).
template <class Application = QApplication>
inline int runOffscreenPageBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace orvel::bench
