/*
 * Sorts one finger's events into taps, double taps, long presses and drags, and reports them
 * through callbacks that must all be set, as none is checked before its call. A press that is no
 * second tap starts a timer. The first of its timeout, a move past the slop and the end of the
 * touch settles the gesture by clearing the flag that a tap is still possible.
 */
#include "editor/view/editor_touch_gestures.h"

#include <QLineF>
#include <utility>

namespace orvel {

EditorTouchGestures::EditorTouchGestures(Callbacks callbacks) : _callbacks(std::move(callbacks))
{
    _longPressTimer.setSingleShot(true);
    _longPressTimer.setInterval(kLongPressMilliseconds);
    QObject::connect(&_longPressTimer, &QTimer::timeout, [this] { _startLongPress(); });
}

void EditorTouchGestures::press(QPointF point)
{
    _pressedAt = point;
    _latest = point;
    _longPressing = false;
    _dragging = false;
    const bool secondTap = _lastTap && _sinceLastTap.isValid() && _sinceLastTap.elapsed() <= kDoubleTapMilliseconds &&
                           QLineF(*_lastTap, point).length() <= kDoubleTapSlop;
    // Forgotten on every press, so a third quick tap starts afresh instead of making another
    // double tap.
    _lastTap.reset();
    if (secondTap) {
        _tapPossible = false;
        _callbacks.doubleTapDown(point);
        return;
    }
    _tapPossible = true;
    _longPressTimer.start();
}

void EditorTouchGestures::move(QPointF point)
{
    if (!_pressedAt)
        return;
    const QPointF previous = std::exchange(_latest, point);
    if (_longPressing) {
        _callbacks.longPressMoveUpdate(point);
        return;
    }
    if (_dragging) {
        _callbacks.drag(point - previous);
        return;
    }
    if (_tapPossible && QLineF(*_pressedAt, point).length() > kTouchSlop) {
        _tapPossible = false;
        _longPressTimer.stop();
        _callbacks.tapCancel();
        _dragging = true;
        // The first drag includes the slop: from x 0, a move to 10 reports nothing, one to 20
        // reports 20, and one to 25 then reports 5.
        _callbacks.drag(point - *_pressedAt);
    }
}

void EditorTouchGestures::release(QPointF point) { _finish(point); }

void EditorTouchGestures::cancel() { _finish(std::nullopt); }

void EditorTouchGestures::_finish(std::optional<QPointF> releasedAt)
{
    if (!_pressedAt)
        return;
    _pressedAt.reset();
    _longPressTimer.stop();
    _dragging = false;
    if (_longPressing) {
        _longPressing = false;
        _callbacks.longPressEnd();
        return;
    }
    // A drag or a double tap was reported earlier, so its end reports nothing.
    if (!_tapPossible)
        return;
    _tapPossible = false;
    if (!releasedAt) {
        _callbacks.tapCancel();
        return;
    }
    _lastTap = *releasedAt;
    _sinceLastTap.start();
    _callbacks.tapUp(*releasedAt);
}

void EditorTouchGestures::_startLongPress()
{
    if (!_pressedAt || !_tapPossible)
        return;
    _tapPossible = false;
    _longPressing = true;
    _callbacks.longPressStart(_latest);
}

} // namespace orvel
