#include "ui/platform/frame_timing_source.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace orvel {

WindowFrameTimingSource::WindowFrameTimingSource(QWidget *member, MonotonicClock clock,
                                                 std::chrono::milliseconds batchInterval)
    : _member(member), _clock(std::move(clock))
{
    _batchTimer.setSingleShot(true);
    _batchTimer.setInterval(batchInterval);
    QObject::connect(&_batchTimer, &QTimer::timeout, this, [this] { _deliver(); });
    member->installEventFilter(this);
    _attach();
}

// Watches the window `member` lies in now, and its native window once it has one.
void WindowFrameTimingSource::_attach()
{
    QWidget *window = _member ? _member->window() : nullptr;
    if (window != _window) {
        if (_window && _window != _member)
            _window->removeEventFilter(this);
        _window = window;
        if (_window && _window != _member)
            _window->installEventFilter(this);
    }
    QWindow *handle = _window ? _window->windowHandle() : nullptr;
    if (handle != _handle) {
        if (_handle)
            _handle->removeEventFilter(this);
        _handle = handle;
        if (_handle)
            _handle->installEventFilter(this);
    }
}

bool WindowFrameTimingSource::_isRepaint(QObject *watched, const QEvent *event) const
{
    if (watched == _window.data())
        return event->type() == QEvent::UpdateRequest;
    if (watched == _handle.data())
        return event->type() == QEvent::Expose || event->type() == QEvent::Paint;
    return false;
}

bool WindowFrameTimingSource::eventFilter(QObject *watched, QEvent *event)
{
    const bool moved = event->type() == QEvent::ParentChange || event->type() == QEvent::Show
                       || event->type() == QEvent::WinIdChange;
    if (moved && (watched == _member.data() || watched == _window.data()))
        _attach();
    if (_drawing) {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            _painted = true;
        // A repaint inside another (an expose that syncs the widgets) belongs to the outer frame.
        return false;
    }
    if (!_isRepaint(watched, event))
        return false;
    _timeRepaint(watched, event);
    return true;
}

// Hands the event on to its receiver (the filters after this one included) and measures
// how long that took; the event is then spent. Only a repaint that drew a widget is a frame
// (an expose after a repaint often finds nothing left to draw).
void WindowFrameTimingSource::_timeRepaint(QObject *watched, QEvent *event)
{
    const std::chrono::microseconds start = _clock();
    _drawing = true;
    _painted = false;
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::sendEvent(watched, event);
    QCoreApplication::instance()->removeEventFilter(this);
    _drawing = false;
    const std::chrono::microseconds duration = _clock() - start;
    if (!_painted)
        return;
    _pending.push_back(duration);
    if (!_batchTimer.isActive())
        _batchTimer.start();
}

void WindowFrameTimingSource::_deliver()
{
    if (_pending.empty())
        return;
    const FrameDurations batch = std::exchange(_pending, {});
    report(batch);
}

} // namespace orvel
