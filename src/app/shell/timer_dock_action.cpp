/*
 * Paints a square icon button by hand and reports its presses through a callback given at
 * construction. The constructor fixes the size, wires the click and settles whether the button is
 * enabled; painting then derives background and icon colour from the look, the palette and the
 * current hover, focus and press state.
 */
#include "app/shell/timer_dock_action.h"

#include "ui/theme/orvel_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace orvel {
namespace {

constexpr double kEmphasisTint = 0.18;
constexpr double kTonalTint = 0.22;
constexpr double kTimerDockActionHoverTint = 0.10;
constexpr double kDisabledOpacity = 0.38;
constexpr double kIconShare = 0.6;

} // namespace

TimerDockAction::TimerDockAction(OrvelIcon icon, const QString &toolTip, Look look, std::function<void()> onPress,
                                 int side, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _look(look), _side(side)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Must test the callback before the capture below moves it away.
    setEnabled(bool(onPress));
    if (onPress) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [onPress = std::move(onPress)] { onPress(); });
    }
}

void TimerDockAction::paintEvent(QPaintEvent *)
{
    const QColor surface = palette().color(QPalette::Base);
    const QColor primary = OrvelTheme::primary();
    double tint = 0;
    QColor icon = palette().color(QPalette::PlaceholderText);
    switch (_look) {
    case Look::plain:
        break;
    case Look::emphasised:
        tint = kEmphasisTint;
        icon = primary;
        break;
    case Look::tonal:
        tint = kTonalTint;
        icon = palette().color(QPalette::WindowText);
        break;
    }
    // Plain goes from no background to 0.10, emphasised from 0.18 to 0.28; a disabled button does
    // not react.
    if (isEnabled() && (underMouse() || hasFocus() || isDown()))
        tint += kTimerDockActionHoverTint;
    if (!isEnabled())
        icon.setAlphaF(float(kDisabledOpacity));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (tint > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), width() / 4.0, width() / 4.0);
        painter.fillPath(shape, mixColors(surface, primary, tint));
    }
    // A 28 px button gets a 16 px icon (16.8 cut down), leaving 6 px on each side.
    const int side = int(width() * kIconShare);
    painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), orvelIconPixmap(_icon, icon, side));
}

} // namespace orvel
