#pragma once

#include "thread_cpu_time.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <utility>

namespace orvel::bench {

// The application of a benchmark that holds the UI thread to account: every task its event
// loop dispatches (a timer, a posted call, a paint, a job's answer) is timed from the outermost
// delivery to its return, with whatever it runs inside, so the longest is how long the window was
// held at once. A call the benchmark makes itself is timed as a task with runTask. A window can
// be watched for its frames: the end of each update request it handles is taken as a frame shown.
class UiTaskRecordingApplication final : public QApplication {
public:
    UiTaskRecordingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

    static UiTaskRecordingApplication &instance() { return *static_cast<UiTaskRecordingApplication *>(qApp); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (_depth > 0 || receiver == _ignored)
            return QApplication::notify(receiver, event);
        const bool frame = event->type() == QEvent::UpdateRequest && receiver == _watchedWindow;
        bool handled = false;
        runTask([&] { handled = QApplication::notify(receiver, event); });
        if (frame) {
            ++_frames;
            if (_frameWatcher)
                _frameWatcher();
        }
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
        const double cpuAtStart = threadCpuMs();
        ++_depth;
        task();
        --_depth;
        _longestNs = std::max(_longestNs, timer.nsecsElapsed());
        _longestCpuMs = std::max(_longestCpuMs, threadCpuMs() - cpuAtStart);
        _lastTaskEnd.start();
    }

    // The longest task since the last call.
    qint64 takeLongestNs() { return std::exchange(_longestNs, 0); }
    void reset()
    {
        _longestNs = 0;
        _longestCpuMs = 0;
        _frames = 0;
    }
    double longestTaskMs() const { return double(_longestNs) / 1e6; }
    // The most CPU time the UI thread spent in one task: beside the longest task's wall time it
    // tells work on the window's thread from time the thread waited or was not scheduled.
    double longestTaskCpuMs() const { return _longestCpuMs; }
    // How long ago the last task ended: after settle, the quiet it waited out.
    double sinceLastTaskMs() const { return double(_lastTaskEnd.nsecsElapsed()) / 1e6; }
    int frames() const { return _frames; }
    void watchFrames(QObject *window) { _watchedWindow = window; }
    // Runs after every frame of the watched window, outside the task the frame was: what a
    // benchmark reads off the painted window.
    void setFrameWatcher(std::function<void()> watcher) { _frameWatcher = std::move(watcher); }

    // Runs the loop until `done` holds (false after two minutes), sleeping while nothing comes.
    template <class Done>
    bool runUntil(Done &&done)
    {
        QElapsedTimer limit;
        limit.start();
        QTimer wake;
        _ignored = &wake;
        wake.start(5);
        while (!done()) {
            if (limit.elapsed() > 120000)
                return false;
            processEvents(QEventLoop::WaitForMoreEvents);
        }
        _ignored = nullptr;
        return true;
    }
    // Runs the loop until no event but its own wake-ups came for `quiet`: the work an action
    // set off elsewhere (a worker's answer, a deferred refresh) has reached the UI thread.
    void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150))
    {
        _lastTaskEnd.start();
        runUntil([&] { return _lastTaskEnd.elapsed() >= quiet.count(); });
    }

private:
    int _depth = 0;
    qint64 _longestNs = 0;
    double _longestCpuMs = 0;
    int _frames = 0;
    QElapsedTimer _lastTaskEnd;
    QPointer<QObject> _watchedWindow;
    std::function<void()> _frameWatcher;
    QObject *_ignored = nullptr;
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
