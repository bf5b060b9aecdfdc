#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScrollArea;
class QVariantAnimation;

namespace orvel {

// The horizontal timeline's scroll position and the thin bar under the timeline that shows
// and moves it: a 4 px pill thumb at the bottom of an 8 px strip, dragged with the pointer
// (a click beside it moves a page). The thumb shows while the pointer is over the strip, for a
// moment after every scroll, and all the time once `setThumbAlwaysShown`.
//
// The timeline's list is rebuilt whenever a chain begins or the layout changes; the position
// is kept here, so a new list opens where the old one stood (clamped to what it can scroll).
class FocusChainScrollbar : public QWidget {
public:
    explicit FocusChainScrollbar(QWidget *parent = nullptr);

    // The list this drives from now on, moved to the kept position; null while the timeline is
    // not horizontal.
    void attach(QScrollArea *list);
    // After the next frame, scrolls to the end: at once, or over 240 ms easing out when
    // `animated`. On a window already shown nothing happens without an attached list (a vertical
    // timeline); before the window is shown the list that comes goes to its end once laid out.
    void revealEnd(bool animated);
    void setThumbAlwaysShown(bool shown);

    bool isThumbShown() const;
    bool isThumbAlwaysShown() const { return _alwaysShown; }
    // Empty when there is nothing to scroll.
    QRect thumbRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _runReveal(bool animated);
    void _scrollTo(int value);
    void _onRange(int maximum);
    void _onValue(int value);

    QPointer<QScrollArea> _list;
    QMetaObject::Connection _rangeConnection;
    QMetaObject::Connection _valueConnection;
    // Where the user (or a reveal) put the list; may lie past what the current list can scroll.
    int _wanted = 0;
    bool _applying = false;
    bool _alwaysShown = false;
    std::optional<int> _dragGrab; // the pointer's distance from the thumb's left edge
    QTimer _flash;
    QVariantAnimation *_reveal;
};

} // namespace orvel
