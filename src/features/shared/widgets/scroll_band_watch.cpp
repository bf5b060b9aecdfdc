/*
 * Tells which parts of a scroll area's content are near the view, and calls back when that may
 * have changed. Resizes caught by the event filter and moves of the axis's scroll bar both lead to
 * `_moved`. The queries keep no cached geometry: they compute from the current scroll position,
 * with rectangles compared in the content widget's coordinates.
 */
#include "features/shared/widgets/scroll_band_watch.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <limits>

namespace orvel {

ScrollBandWatch::ScrollBandWatch(QScrollArea *scroll, Qt::Orientation axis, std::function<void()> moved,
                                 QObject *parent)
    : QObject(parent), _scroll(scroll), _axis(axis), _moved(std::move(moved))
{
    _scroll->viewport()->installEventFilter(this);
    // Only the content set at this moment is watched, so the scroll area should have its widget
    // before the watch is made.
    if (QWidget *content = _scroll->widget())
        content->installEventFilter(this);
    QScrollBar *bar = axis == Qt::Vertical ? _scroll->verticalScrollBar() : _scroll->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { _moved(); });
}

bool ScrollBandWatch::reaches(const QWidget *widget, const QRect &rect) const
{
    // `_band` dereferences the scroll area, so it is not called once that is gone; `_meets` then
    // returns before it looks at the empty rectangle.
    return _meets(widget, rect, _scroll ? _band() : QRect());
}

bool ScrollBandWatch::shows(const QWidget *widget, const QRect &rect) const
{
    return _meets(widget, rect, _scroll ? _view() : QRect());
}

bool ScrollBandWatch::_meets(const QWidget *widget, const QRect &rect, const QRect &area) const
{
    const QWidget *content = _scroll ? _scroll->widget() : nullptr;
    // `mapTo` needs an ancestor. A widget outside the content therefore counts as meeting the
    // area, as does any widget once the scroll area or its content is gone.
    if (!content || (widget != content && !content->isAncestorOf(widget)))
        return true;
    const QRect placed(widget->mapTo(content, rect.topLeft()), rect.size());
    if (_axis == Qt::Vertical)
        return placed.bottom() >= area.top() && placed.top() <= area.bottom();
    return placed.right() >= area.left() && placed.left() <= area.right();
}

int ScrollBandWatch::bandEnd(const QWidget *widget) const
{
    const QWidget *content = _scroll ? _scroll->widget() : nullptr;
    // The same cases as in `_meets`, answered here by a band without an end.
    if (!content || (widget != content && !content->isAncestorOf(widget)))
        return std::numeric_limits<int>::max();
    const QRect band = _band();
    const QPoint origin = widget->mapTo(content, QPoint(0, 0));
    return _axis == Qt::Vertical ? band.bottom() - origin.y() : band.right() - origin.x();
}

QScrollArea *ScrollBandWatch::scrollAreaOf(const QWidget *widget)
{
    // `isAncestorOf` is false for the widget itself, so asking about a scroll area's own content
    // widget, or its scroll bars, passes that area by and goes on to an outer one.
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up); scroll && scroll->widget()
                                                            && scroll->widget()->isAncestorOf(widget))
            return scroll;
    return nullptr;
}

bool ScrollBandWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The watched widget already has its new size when this event arrives, so `_moved` can measure
    // at once. The event is not consumed.
    if (event->type() == QEvent::Resize && _scroll)
        _moved();
    return QObject::eventFilter(watched, event);
}

QRect ScrollBandWatch::_view() const
{
    const QWidget *content = _scroll->widget();
    // The content stands at minus the scroll offset in the viewport.
    return {content ? -content->pos() : QPoint(0, 0), _scroll->viewport()->size()};
}

QRect ScrollBandWatch::_band() const
{
    const QRect view = _view();
    // A view 400 high scrolled down by 400 covers 400 to 799, so its band covers 0 to 1199. For a
    // widget at 500 in the content, `bandEnd` is then 1199 - 500 = 699.
    if (_axis == Qt::Vertical)
        return view.adjusted(0, -view.height(), 0, view.height());
    return view.adjusted(-view.width(), 0, view.width(), 0);
}

} // namespace orvel
