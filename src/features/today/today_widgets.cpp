/*
 * Draws the small icon parts used on the today page: a tinted icon label, an action button with
 * its timer variant, and an empty ring. Colours come from the widget's palette and the theme. The
 * button and the ring look them up on each paint, while the label holds a finished pixmap and has
 * to make it anew when its icon, tone or palette changes.
 */
#include "features/today/today_widgets.h"

#include "ui/theme/orvel_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTodayButtonSide = 34;
constexpr double kTodayTonalTint = 0.22;
constexpr double kTodayHoverTint = 0.10;
constexpr double kTodayDisabledOpacity = 0.38;
// The icon's side as a share of the button's width.
constexpr double kTodayIconShare = 0.58;

} // namespace

QColor todayToneColor(const QPalette &palette, TodayTone tone)
{
    switch (tone) {
    case TodayTone::muted:
        return palette.color(QPalette::PlaceholderText);
    case TodayTone::text:
        return palette.color(QPalette::WindowText);
    case TodayTone::accent:
        return OrvelTheme::of(palette).accentText();
    case TodayTone::error:
        return OrvelTheme::of(palette).error();
    }
    // Reached only by a value outside the enumerators; it falls back to the normal text colour.
    return palette.color(QPalette::WindowText);
}

TodayIconLabel::TodayIconLabel(OrvelIcon icon, TodayTone tone, int size, QWidget *parent)
    : QLabel(parent), _icon(icon), _tone(tone), _size(size)
{
    setFixedSize(size, size);
    _paint();
}

void TodayIconLabel::setIcon(OrvelIcon icon, TodayTone tone)
{
    // Spares drawing the pixmap again when callers repeat the current state.
    if (icon == _icon && tone == _tone)
        return;
    _icon = icon;
    _tone = tone;
    _paint();
}

void TodayIconLabel::changeEvent(QEvent *event)
{
    // The pixmap has its colour baked in, so a new palette shows only after it is made again.
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _paint();
}

void TodayIconLabel::_paint() { setPixmap(orvelIconPixmap(_icon, todayToneColor(palette(), _tone), _size)); }

TodayActionButton::TodayActionButton(OrvelIcon icon, const QString &toolTip, Look look, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _look(look)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFixedSize(kTodayButtonSide, kTodayButtonSide);
    // A click does not take the focus. `paintEvent` tints a focused button, so otherwise the tint
    // would stay after the mouse has left.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the button when the mouse enters or leaves, which the `underMouse()` test
    // in `paintEvent` depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void TodayActionButton::setAction(OrvelIcon icon, const QString &toolTip)
{
    // The tooltip doubles as the record of the current action, so both it and the icon must match
    // to skip the update.
    if (icon == _icon && toolTip == this->toolTip())
        return;
    _icon = icon;
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    update();
}

QSize TodayActionButton::sizeHint() const { return {kTodayButtonSide, kTodayButtonSide}; }

void TodayActionButton::paintEvent(QPaintEvent *)
{
    // The tints add up: a tonal button under the mouse gets 0.22 + 0.10 = 0.32, a plain one 0.10.
    // At 0 no background is drawn.
    double tint = _look == Look::tonal ? kTodayTonalTint : 0;
    if (isEnabled() && (underMouse() || hasFocus() || isDown()))
        tint += kTodayHoverTint;
    QColor icon = palette().color(QPalette::WindowText);
    if (!isEnabled())
        icon.setAlphaF(float(kTodayDisabledOpacity));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (tint > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), width() / 4.0, width() / 4.0);
        painter.fillPath(shape, mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), tint));
    }
    // At a width of 34 the icon is int(19.72) = 19 px, placed 7.5 px from each edge.
    const int side = int(width() * kTodayIconShare);
    painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), orvelIconPixmap(_icon, icon, side));
}

TodayTimerButton::TodayTimerButton(bool running, Look look, QWidget *parent)
    : TodayActionButton(running ? OrvelIcon::stop : OrvelIcon::play,
                        running ? u"Kronometreyi durdur"_s : u"Kronometreyi başlat"_s, look, parent)
{
}

void TodayTimerButton::setRunning(bool running)
{
    setAction(running ? OrvelIcon::stop : OrvelIcon::play, running ? u"Kronometreyi durdur"_s : u"Kronometreyi başlat"_s);
}

TodayRingMark::TodayRingMark(int size, QWidget *parent) : QWidget(parent) { setFixedSize(size, size); }

void TodayRingMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width, but at least 1.5 so that small rings stay visible.
    const qreal stroke = std::max(1.5, width() / 10.0);
    painter.setPen(QPen(todayToneColor(palette(), TodayTone::muted), stroke));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so half the stroke is added to keep it inside. At 20 px
    // the stroke is 2 and the inset 1 + 2.5 = 3.5, which leaves a ring 13 px across.
    const qreal inset = stroke / 2 + width() / 8.0;
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

} // namespace orvel
