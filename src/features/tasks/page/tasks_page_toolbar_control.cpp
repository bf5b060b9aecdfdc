/*
 * Draws a toolbar button that is either an icon-only square or an outlined box with icon and text.
 * sizeFor answers for both forms, so the toolbar can plan a width before it switches the control
 * with setLabelled. Selection is a flag set from outside: a click emits the button's signal and
 * leaves the flag alone. The setters ask for a new layout when the size may change and for a
 * repaint when just the look does.
 */
#include "features/tasks/page/tasks_page_toolbar_control.h"

#include "ui/theme/orvel_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace orvel {
namespace {

constexpr int kToolbarControlHeight = 40;
constexpr int kToolbarControlIcon = 18;
constexpr int kToolbarControlPadding = 12;
constexpr int kToolbarControlIconGap = 6;
constexpr int kToolbarControlRadius = 8;
constexpr double kToolbarSelectedTint = 0.10;
constexpr double kToolbarHoverTint = 0.05;

} // namespace

TasksPageToolbarControl::TasksPageToolbarControl(const QString &key, OrvelIcon icon, QWidget *parent)
    : QAbstractButton(parent), _icon(icon)
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TasksPageToolbarControl::setLabelled(bool labelled)
{
    if (labelled == _labelled)
        return;
    _labelled = labelled;
    _applyToolTip();
    // sizeHint follows _labelled, so a layout has to be told to ask again.
    updateGeometry();
    update();
}

void TasksPageToolbarControl::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    update();
}

void TasksPageToolbarControl::setTexts(const QString &label, const QString &toolTip)
{
    // The same label keeps the same size, so no new layout is requested; the tool tip is taken
    // over in either case.
    if (label != text()) {
        setText(label);
        updateGeometry();
    }
    _iconToolTip = toolTip;
    _applyToolTip();
}

void TasksPageToolbarControl::_applyToolTip()
{
    // The labelled form already shows its text and gets no tool tip. The icon form shows no text,
    // so its tool tip also serves as the accessible name.
    setToolTip(_labelled ? QString() : _iconToolTip);
    setAccessibleName(_labelled ? text() : _iconToolTip);
}

QSize TasksPageToolbarControl::sizeFor(bool labelled) const
{
    if (!labelled)
        return {kToolbarControlHeight, kToolbarControlHeight};
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // A text 60 px wide gives 2 * 12 + 18 + 6 + 60 = 108.
    return {2 * kToolbarControlPadding + kToolbarControlIcon + kToolbarControlIconGap + textWidth, kToolbarControlHeight};
}

void TasksPageToolbarControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colors = palette();
    const QColor ink = _selected ? OrvelTheme::of(colors).asText(OrvelTheme::primary()) : colors.color(QPalette::PlaceholderText);
    // The half-pixel inset puts the 1 px outline on pixel centres, which keeps it sharp and inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kToolbarControlRadius, kToolbarControlRadius);
    const QColor base = colors.color(QPalette::Window);
    // Selection comes first, so a selected control keeps its tint when hovered or focused.
    if (_selected)
        painter.fillPath(shape, mixColors(base, OrvelTheme::primary(), kToolbarSelectedTint));
    else if (_hovered || hasFocus())
        painter.fillPath(shape, mixColors(base, colors.color(QPalette::Text), kToolbarHoverTint));
    if (_labelled) {
        painter.setPen(QPen(_selected ? OrvelTheme::primary() : colors.color(QPalette::Mid), 1));
        painter.drawPath(shape);
    }
    const int iconLeft = _labelled ? kToolbarControlPadding : (width() - kToolbarControlIcon) / 2;
    painter.drawPixmap(QPoint(iconLeft, (height() - kToolbarControlIcon) / 2),
                       orvelIconPixmap(_icon, ink, kToolbarControlIcon));
    if (_labelled) {
        const int left = iconLeft + kToolbarControlIcon + kToolbarControlIconGap;
        painter.setPen(ink);
        painter.setFont(font());
        // The extra 2 px give the text a little slack: at a width of 108 a text measured at 60
        // gets 62.
        painter.drawText(QRect(left, 0, width() - left - kToolbarControlPadding + 2, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

void TasksPageToolbarControl::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    _hovered = true;
    update();
}

void TasksPageToolbarControl::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    _hovered = false;
    update();
}

} // namespace orvel
