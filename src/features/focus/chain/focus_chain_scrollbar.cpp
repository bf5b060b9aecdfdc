/*
 * Draws a thin thumb worked out from the attached list's own horizontal scroll bar, and turns
 * presses, drags and reveals back into values on that bar. All of these go through _scrollTo,
 * which stores the position in _wanted and sets the bar; the bar's signal then comes back through
 * _onValue, which flashes and repaints the thumb. A new list takes its position from _wanted
 * through _onRange, both when attached and whenever its range changes.
 */
#include "features/focus/chain/focus_chain_scrollbar.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {
namespace {

constexpr int kChainScrollStripHeight = 8;
constexpr int kChainScrollThickness = 4;
constexpr int kChainScrollMinThumb = 24;
constexpr int kChainScrollFlashMilliseconds = 600;
constexpr int kChainScrollRevealMilliseconds = 240;
constexpr double kChainScrollThumbOpacity = 0.7;

} // namespace

FocusChainScrollbar::FocusChainScrollbar(QWidget *parent) : QWidget(parent), _reveal(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("focus-chain-scrollbar"));
    setFixedHeight(kChainScrollStripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starting a running timer begins its interval again, so during a long scroll the thumb stays
    // until 600 ms after the last change.
    _flash.setSingleShot(true);
    _flash.setInterval(kChainScrollFlashMilliseconds);
    // When the flash ends nothing else asks for a repaint, so without this the thumb would stay
    // drawn.
    connect(&_flash, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    _reveal->setDuration(kChainScrollRevealMilliseconds);
    _reveal->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step passes through _scrollTo, so a reveal that is stopped halfway leaves
    // _wanted at the point it reached.
    connect(_reveal, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _scrollTo(value.toInt()); });
}

void FocusChainScrollbar::attach(QScrollArea *list)
{
    // The old list is let go first; otherwise its later range and value changes would still write
    // to the kept position.
    disconnect(_rangeConnection);
    disconnect(_valueConnection);
    // A running reveal holds start and end values measured on the old list.
    _reveal->stop();
    // What a list on screen shows is where the next one opens, even while a reveal still asks
    // for the end of a list that had not been laid out.
    if (_list && _list->isVisible())
        _wanted = _list->horizontalScrollBar()->value();
    _list = list;
    if (list) {
        QScrollBar *bar = list->horizontalScrollBar();
        _rangeConnection = connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) { _onRange(maximum); });
        _valueConnection = connect(bar, &QScrollBar::valueChanged, this, &FocusChainScrollbar::_onValue);
        // A bar that already has its range sends no rangeChanged, so the position is applied by
        // hand. A list not laid out yet has a maximum of 0: it stands at 0 for now, and the signal
        // that follows its layout moves it to _wanted.
        _onRange(bar->maximum());
    }
    update();
}

void FocusChainScrollbar::revealEnd(bool animated)
{
    QTimer::singleShot(0, this, [this, animated] { _runReveal(animated); });
}

void FocusChainScrollbar::setThumbAlwaysShown(bool shown)
{
    if (shown == _alwaysShown)
        return;
    _alwaysShown = shown;
    update();
}

bool FocusChainScrollbar::isThumbShown() const
{
    // _dragGrab is tested for holding a value, so a thumb grabbed exactly at its left edge, at
    // distance 0, still counts as dragged.
    return !thumbRect().isEmpty() && (_alwaysShown || underMouse() || _dragGrab || _flash.isActive());
}

QRect FocusChainScrollbar::thumbRect() const
{
    if (!_list)
        return {};
    const QScrollBar *bar = _list->horizontalScrollBar();
    const int maximum = bar->maximum();
    if (maximum <= 0 || width() <= 0)
        return {};
    const int page = std::max(1, bar->pageStep());
    // The thumb takes the share of the strip that the page takes of the whole content. Width 400,
    // page 400 and maximum 600 give 400 * 400 / 1000 = 160; at value 300 the left edge is (400 -
    // 160) * 300 / 600 = 120. The lower bound shrinks with a strip narrower than 24, as std::clamp
    // needs its bounds in order.
    const int length = std::clamp(static_cast<int>(std::lround(double(width()) * page / (maximum + page))),
                                  std::min(kChainScrollMinThumb, width()), width());
    const int left = static_cast<int>(std::lround(double(width() - length) * bar->value() / maximum));
    return {left, height() - kChainScrollThickness, length, kChainScrollThickness};
}

void FocusChainScrollbar::paintEvent(QPaintEvent *)
{
    if (!isThumbShown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor thumb = palette().color(QPalette::PlaceholderText);
    thumb.setAlphaF(float(kChainScrollThumbOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    const qreal radius = kChainScrollThickness / 2.0;
    painter.drawRoundedRect(QRectF(thumbRect()), radius, radius);
}

void FocusChainScrollbar::mousePressEvent(QMouseEvent *event)
{
    const QRect thumb = thumbRect();
    if (event->button() != Qt::LeftButton || thumb.isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const int x = event->position().toPoint().x();
    if (x >= thumb.left() && x <= thumb.right()) {
        _dragGrab = x - thumb.left();
        return;
    }
    // A thumb that is not empty means there is a list, so _list needs no check here.
    const QScrollBar *bar = _list->horizontalScrollBar();
    _reveal->stop();
    _scrollTo(bar->value() + (x < thumb.left() ? -bar->pageStep() : bar->pageStep()));
}

void FocusChainScrollbar::mouseMoveEvent(QMouseEvent *event)
{
    const QRect thumb = thumbRect();
    if (!_dragGrab || thumb.isEmpty()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const int travel = width() - thumb.width();
    // A thumb as wide as the strip has nowhere to go, and the division below would be by zero.
    if (travel <= 0)
        return;
    // Taking off the grab distance keeps the thumb from jumping under the pointer. With travel 240
    // and maximum 600, a pointer at 130 that grabbed at 10 puts the left edge at 120, which is
    // value 300.
    const double left = std::clamp(event->position().x() - *_dragGrab, 0.0, double(travel));
    _reveal->stop();
    _scrollTo(static_cast<int>(std::lround(left / travel * _list->horizontalScrollBar()->maximum())));
}

void FocusChainScrollbar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_dragGrab) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    _dragGrab.reset();
    // The pointer may have left the strip during the drag; the flash keeps the thumb for a moment
    // instead of dropping it at once.
    _flash.start();
    update();
}

void FocusChainScrollbar::enterEvent(QEnterEvent *) { update(); }

void FocusChainScrollbar::leaveEvent(QEvent *) { update(); }

void FocusChainScrollbar::_runReveal(bool animated)
{
    if (!window()->isVisible() || (_list && !_list->isVisible())) {
        // Not laid out yet, so neither the axis nor the end is known: the list that comes goes to
        // its end once it is laid out.
        _wanted = std::numeric_limits<int>::max();
        return;
    }
    if (!_list)
        return;
    const QScrollBar *bar = _list->horizontalScrollBar();
    const int end = bar->maximum();
    if (bar->value() == end)
        return;
    // Stopped for the immediate jump too, since the next step of a running animation would pull
    // the list back.
    _reveal->stop();
    if (!animated) {
        _scrollTo(end);
        return;
    }
    _reveal->setStartValue(bar->value());
    _reveal->setEndValue(end);
    _reveal->start();
}

void FocusChainScrollbar::_scrollTo(int value)
{
    if (!_list)
        return;
    QScrollBar *bar = _list->horizontalScrollBar();
    _wanted = std::clamp(value, 0, bar->maximum());
    bar->setValue(_wanted);
}

void FocusChainScrollbar::_onRange(int maximum)
{
    // While _applying is set, _onValue leaves _wanted alone, so a clamp to a short range is not
    // taken for a wish. With _wanted at 900 and a maximum of 500 the bar goes to 500; once the
    // maximum grows to 1000 it returns to 900.
    _applying = true;
    _list->horizontalScrollBar()->setValue(std::clamp(_wanted, 0, std::max(0, maximum)));
    _applying = false;
    update();
}

void FocusChainScrollbar::_onValue(int value)
{
    if (!_applying)
        _wanted = value;
    _flash.start();
    update();
}

} // namespace orvel
