#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QTimer>
#include <functional>
#include <optional>

namespace orvel {

// What one finger does on the editor's canvas, told apart as a touch screen's user
// expects: a tap on release, a second tap soon after and near the first as a double tap,
// a press held still as a long press that then follows the finger. A finger that moves
// away before either cancels the tap and drags the content instead. Points are the caller's
// coordinates.
class EditorTouchGestures {
public:
    static constexpr int kLongPressMilliseconds = 500;
    static constexpr int kDoubleTapMilliseconds = 300;
    static constexpr double kTouchSlop = 18;
    static constexpr double kDoubleTapSlop = 100;

    struct Callbacks {
        std::function<void(QPointF)> tapUp;
        std::function<void()> tapCancel;
        std::function<void(QPointF)> doubleTapDown;
        std::function<void(QPointF)> longPressStart;
        std::function<void(QPointF)> longPressMoveUpdate;
        std::function<void()> longPressEnd;
        // How far the finger moved since the last report while it drags.
        std::function<void(QPointF)> drag;
    };

    explicit EditorTouchGestures(Callbacks callbacks);

    void press(QPointF point);
    void move(QPointF point);
    void release(QPointF point);
    void cancel();

private:
    void _startLongPress();
    // A release taps where it happened; a cancel (none) taps nothing.
    void _finish(std::optional<QPointF> releasedAt);

    Callbacks _callbacks;
    QTimer _longPressTimer;
    QElapsedTimer _sinceLastTap;
    std::optional<QPointF> _lastTap;
    std::optional<QPointF> _pressedAt;
    QPointF _latest;
    bool _tapPossible = false;
    bool _longPressing = false;
    bool _dragging = false;
};

} // namespace orvel
