#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <utility>

namespace orvel::bench {

// The application of a benchmark that times every task its event loop dispatches: each
// outermost delivery of an event (a timer, a posted call, a paint, a job's answer), from its
// start to its end with whatever it runs inside, so the longest is how long the window was
// held at once. A call the benchmark makes itself is timed as a task with runTask.
class UiTaskRecordingApplication final : public QApplication {
public:
    UiTaskRecordingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

    static UiTaskRecordingApplication &instance() { return *static_cast<UiTaskRecordingApplication *>(qApp); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        bool handled = false;
        runTask([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }

    template <class Task>
    void runTask(Task &&task)
    {
        if (_depth > 0) {
            task();
            return;
        }
        QElapsedTimer timer;
        timer.start();
        ++_depth;
        task();
        --_depth;
        _longestNs = std::max(_longestNs, timer.nsecsElapsed());
    }

    // The longest task since the last call.
    qint64 takeLongestNs() { return std::exchange(_longestNs, 0); }

private:
    int _depth = 0;
    qint64 _longestNs = 0;
};

// Keeps the longest task of each iteration: "longest_ui_task_ms" is the longest of the
// whole run, "mean_longest_ui_task_ms" the mean over the iterations.
class UiTaskCounters {
public:
    UiTaskCounters() { UiTaskRecordingApplication::instance().takeLongestNs(); }

    void endIteration()
    {
        const qint64 longest = UiTaskRecordingApplication::instance().takeLongestNs();
        _longestNs = std::max(_longestNs, longest);
        _sumNs += longest;
        ++_iterations;
    }
    void report(benchmark::State &state) const
    {
        state.counters["longest_ui_task_ms"] = double(_longestNs) / 1e6;
        state.counters["mean_longest_ui_task_ms"] = _iterations ? double(_sumNs) / 1e6 / double(_iterations) : 0.0;
    }

private:
    qint64 _longestNs = 0;
    qint64 _sumNs = 0;
    qint64 _iterations = 0;
};

} // namespace orvel::bench
