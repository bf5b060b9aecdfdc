#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScrollArea>

#include <functional>

class QWidget;

namespace orvel {

// Follows what a scroll area shows, for content that builds its parts only when they come near
// the view: the band is the view and one screen before and after it along the axis, so a short
// scroll finds its parts built. `moved` is called after the viewport or the scrolled content is
// resized and whenever the axis's scroll bar moves, as long as the watch lives: make it a child
// of what `moved` reaches.
class ScrollBandWatch : public QObject {
public:
    ScrollBandWatch(QScrollArea *scroll, Qt::Orientation axis, std::function<void()> moved, QObject *parent);

    // Whether `rect`, in the coordinates of `widget` (which stands in the scrolled content),
    // reaches into the band.
    bool reaches(const QWidget *widget, const QRect &rect) const;
    // Whether `rect` reaches into the view itself, without the screens around it.
    bool shows(const QWidget *widget, const QRect &rect) const;
    // The band's far end along the axis (its bottom, or its right edge), in `widget`'s coordinates.
    int bandEnd(const QWidget *widget) const;

    // The scroll area that scrolls `widget`, when it stands in one; null otherwise.
    static QScrollArea *scrollAreaOf(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _meets(const QWidget *widget, const QRect &rect, const QRect &area) const;
    // What the viewport shows, in the coordinates of the scrolled content.
    QRect _view() const;
    // The band in the coordinates of the scrolled content.
    QRect _band() const;

    QPointer<QScrollArea> _scroll;
    Qt::Orientation _axis;
    std::function<void()> _moved;
};

} // namespace orvel
