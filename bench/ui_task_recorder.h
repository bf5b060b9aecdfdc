#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>

namespace orvel::bench {

// The application of a benchmark that holds the UI thread to account: every event the loop
// hands out is timed from the outermost notify to its return (what a handler sends on inside
// it belongs to the same task), and the longest since the last reset is kept. A window can be
// watched for its frames: the end of each update request it handles is taken as a frame shown.
class UiTaskRecordingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    static UiTaskRecordingApplication &instance() { return *static_cast<UiTaskRecordingApplication *>(qApp); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (_depth > 0)
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        const bool ignored = receiver == _ignored;
        QElapsedTimer task;
        task.start();
        ++_depth;
        const bool handled = QApplication::notify(receiver, event);
        --_depth;
        if (!ignored) {
            _longestNs = std::max(_longestNs, task.nsecsElapsed());
            _lastTaskEnd.start();
            if (type == QEvent::UpdateRequest && receiver == _watchedWindow)
                ++_frames;
        }
        return handled;
    }

    void reset()
    {
        _longestNs = 0;
        _frames = 0;
    }
    double longestTaskMs() const { return double(_longestNs) / 1e6; }
    int frames() const { return _frames; }
    void watchFrames(QObject *window) { _watchedWindow = window; }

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
    int _frames = 0;
    QElapsedTimer _lastTaskEnd;
    QPointer<QObject> _watchedWindow;
    QObject *_ignored = nullptr;
};

// The CPU time the calling thread has used, in milliseconds.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace orvel::bench
