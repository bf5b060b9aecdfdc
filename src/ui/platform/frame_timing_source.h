#pragma once

#include "core/utils/monotonic_clock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

class QWidget;
class QWindow;

namespace orvel {

// How long frames took to draw, oldest first.
using FrameDurations = std::vector<std::chrono::microseconds>;

// Tells observers of the frames the application drew, in batches, on the UI thread.
class FrameTimingSource {
public:
    FrameTimingSource() = default;
    virtual ~FrameTimingSource() = default;
    FrameTimingSource(const FrameTimingSource &) = delete;
    FrameTimingSource &operator=(const FrameTimingSource &) = delete;

    int addObserver(std::function<void(const FrameDurations &)> observer)
    {
        _observers.emplace(_next, std::move(observer));
        return _next++;
    }
    void removeObserver(int observer) { _observers.erase(observer); }
    std::size_t observerCount() const { return _observers.size(); }

protected:
    void report(const FrameDurations &batch)
    {
        const auto observers = _observers;
        for (const auto &[id, observer] : observers)
            observer(batch);
    }

private:
    std::map<int, std::function<void(const FrameDurations &)>> _observers;
    int _next = 1;
};

// The frames of the window that `member` lies in. Qt has no frame callback, so each repaint
// of that window (an update request of its widgets, an expose or a paint of the native
// window) that draws a widget is timed from the moment the event arrives until its handling
// returned, which is when the window's content is drawn and flushed. Durations are gathered for `batchInterval`
// after the first frame of a batch and told together. Follows `member` into another window.
class WindowFrameTimingSource final : public QObject, public FrameTimingSource {
public:
    explicit WindowFrameTimingSource(QWidget *member, MonotonicClock clock = steadyClock,
                                     std::chrono::milliseconds batchInterval = std::chrono::seconds(1));

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _attach();
    bool _isRepaint(QObject *watched, const QEvent *event) const;
    void _timeRepaint(QObject *watched, QEvent *event);
    void _deliver();

    QPointer<QWidget> _member;
    QPointer<QWidget> _window;
    QPointer<QWindow> _handle;
    MonotonicClock _clock;
    QTimer _batchTimer;
    FrameDurations _pending;
    bool _drawing = false;
    bool _painted = false;
};

} // namespace orvel
